/*
 * Binds the compositor's globals through the registry into a Connection and keeps a list of
 * outputs with their whole scales. connectToCompositor zeroes the Connection, listens to the
 * registry and makes two roundtrips: the first lets addGlobal bind each global, and the second
 * lets each output and the seat answer before it returns. removeGlobal keeps the output list
 * packed as outputs go. The Seat given is handed the wl_seat as soon as it is bound.
 * disconnectFromCompositor gives back what was bound, and largestScale reads the scales of the
 * outputs a surface is on.
 */
#include "platform/wayland/connection.h"

#include <algorithm>
#include <cstring>

#include "platform/wayland/seat.h"

namespace {

void outputGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
// A factor below 1 counts as 1, so every listed scale stays at least 1.
void outputScale(void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(factor, 1); }
void outputName(void*, wl_output*, const char*) {}

// The name and description events each carry one string, so the one empty handler fills both
// slots.
const wl_output_listener kOutputListener = {outputGeometry, outputMode, outputDone, outputScale, outputName, outputName};

void addGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
    Connection& connection = *static_cast<Connection*>(data);
    // Each global is bound at the lower of the version offered and the highest this code handles:
    // a compositor offering wl_compositor at 6 gets it bound at 4, and one offering 3 gets it at
    // 3.
    const auto bind = [&](const wl_interface* wanted, std::uint32_t highest) {
        return wl_registry_bind(registry, name, wanted, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        connection.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        connection.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, "xdg_wm_base") == 0) {
        connection.shell = true;
    } else if (std::strcmp(interface, wp_viewporter_interface.name) == 0) {
        connection.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    } else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0) {
        connection.fractionalScales =
            static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection.seat == nullptr) {
        connection.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        if (connection.seatListener != nullptr) {
            listenToSeat(*connection.seatListener, connection.seat);
        }
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && connection.outputCount < kMaxOutputs) {
        Output& output = connection.outputs[connection.outputCount++];
        // The scale is 1 until the output's scale event, which the second roundtrip in
        // connectToCompositor waits for.
        output = Output{static_cast<wl_output*>(bind(&wl_output_interface, 3)), name, 1};
        wl_output_add_listener(output.output, &kOutputListener, &output);
    }
}

// An output unplugged: the surface's list of outputs forgets it when the compositor says
// the surface has left it, before it goes.
void removeGlobal(void* data, wl_registry*, std::uint32_t name) {
    Connection& connection = *static_cast<Connection*>(data);
    for (int i = 0; i < connection.outputCount; ++i) {
        if (connection.outputs[i].name == name) {
            wl_output_release(connection.outputs[i].output);
            // Each output's listener holds its place in the array, so the last one moves
            // in with its listener's data changed to match.
            connection.outputs[i] = connection.outputs[--connection.outputCount];
            wl_proxy_set_user_data(reinterpret_cast<wl_proxy*>(connection.outputs[i].output), &connection.outputs[i]);
            return;
        }
    }
}

const wl_registry_listener kRegistryListener = {addGlobal, removeGlobal};

} // namespace

bool connectToCompositor(Connection& connection, Seat* seat) {
    connection = Connection{};
    // Set before the registry is listened to, so a seat bound during the first roundtrip is handed
    // over at once.
    connection.seatListener = seat;
    connection.display = wl_display_connect(nullptr);
    if (connection.display == nullptr) {
        return false;
    }
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &kRegistryListener, &connection);
    // The globals, then what each output and the seat say of themselves.
    if (wl_display_roundtrip(connection.display) < 0 || wl_display_roundtrip(connection.display) < 0 ||
        connection.compositor == nullptr || connection.shm == nullptr || !connection.shell) {
        // Whatever the first roundtrip bound is given back, and the Connection is left zeroed.
        disconnectFromCompositor(connection);
        return false;
    }
    return true;
}

void disconnectFromCompositor(Connection& connection) {
    // A zeroed Connection has nothing open, so a second call, or one after a failed connect, does
    // nothing.
    if (connection.display == nullptr) {
        return;
    }
    for (int i = 0; i < connection.outputCount; ++i) {
        wl_output_release(connection.outputs[i].output);
    }
    if (connection.seat != nullptr) {
        wl_seat_release(connection.seat);
    }
    if (connection.fractionalScales != nullptr) {
        wp_fractional_scale_manager_v1_destroy(connection.fractionalScales);
    }
    if (connection.viewporter != nullptr) {
        wp_viewporter_destroy(connection.viewporter);
    }
    if (connection.shm != nullptr) {
        wl_shm_destroy(connection.shm);
    }
    if (connection.compositor != nullptr) {
        wl_compositor_destroy(connection.compositor);
    }
    // The registry and the display go last, after every proxy bound from them.
    wl_registry_destroy(connection.registry);
    wl_display_disconnect(connection.display);
    connection = Connection{};
}

// Each of the surface's outputs is matched against the connection's list; one not in it adds
// nothing. On outputs of scale 1 and 2 the result is 2; on none it is 1.
std::int32_t largestScale(const Connection& connection, wl_output* const* outputs, int count) {
    std::int32_t scale = 1;
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < connection.outputCount; ++j) {
            if (connection.outputs[j].output == outputs[i]) {
                scale = std::max(scale, connection.outputs[j].scale);
            }
        }
    }
    return scale;
}
