/*
 * Opens the picture's surface inside a libdecor frame, with a viewport and a fractional-scale
 * object where the compositor offers them. It keeps a Frame up to date from the compositor's
 * events: the outputs the surface is on, the preferred scale, the configured size and window
 * state, and a close request. The listeners set `changed` when size or scale moves, for the
 * picture to look at. showBuffer hands over a buffer and asks for a frame callback, which clears
 * pendingFrame when it fires. libdecor's errors go to the one frame named in gReportingFrame,
 * which openFrame sets and closeFrame clears.
 */
#include "platform/wayland/frame.h"

#include <algorithm>
#include <cstdio>

#include "platform/display.h"

namespace {

constexpr char kApplicationId[] = "org.disctrail.disctrail";

// libdecor reports its errors for the whole context, and the program has one window.
Frame* gReportingFrame;

// Outputs past kMaxOutputs are not recorded and do not mark the frame changed.
void enterOutput(void* data, wl_surface*, wl_output* output) {
    Frame& frame = *static_cast<Frame*>(data);
    if (frame.enteredCount < kMaxOutputs) {
        frame.entered[frame.enteredCount++] = output;
        frame.changed = true;
    }
}

void leaveOutput(void* data, wl_surface*, wl_output* output) {
    Frame& frame = *static_cast<Frame*>(data);
    // std::remove packs the outputs that remain. Leaving an output that was never recorded changes
    // nothing in the list, but it still sets changed.
    wl_output** end = std::remove(frame.entered, frame.entered + frame.enteredCount, output);
    frame.enteredCount = static_cast<int>(end - frame.entered);
    frame.changed = true;
}

const wl_surface_listener kSurfaceListener = {enterOutput, leaveOutput};

void preferScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    Frame& frame = *static_cast<Frame*>(data);
    // Changed is set only where the scale moves: going from 120 to 180, that is from 1 to 1.5,
    // sets it, and the same 180 again does not.
    frame.changed = frame.changed || scale != frame.fractionalScale;
    frame.fractionalScale = scale;
}

const wp_fractional_scale_v1_listener kFractionalScaleListener = {preferScale};

void reportError(libdecor*, libdecor_error, const char* message) {
    if (gReportingFrame != nullptr) {
        // snprintf cuts a long message to the buffer's 160 bytes, and with no frame open the
        // message is dropped. A non-empty failure ends openFrame's wait.
        std::snprintf(gReportingFrame->failure, sizeof gReportingFrame->failure, "libdecor: %s", message);
    }
}

libdecor_interface kDecorationsInterface = {reportError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

// The compositor says how it shows the window: full screen over an output, or a window of
// the size it chose, where it chose one (a tiling desktop does), else the 640x480 the
// window asks for.
void configure(libdecor_frame* decorated, libdecor_configuration* configuration, void* data) {
    Frame& frame = *static_cast<Frame*>(data);
    int width = 0, height = 0;
    // No size, or a zero or negative one, means the compositor leaves the size to the window, so
    // the program's own size is taken.
    if (!libdecor_configuration_get_content_size(configuration, decorated, &width, &height) || width <= 0 ||
        height <= 0) {
        width = kScreenWidth;
        height = kScreenHeight;
    }
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    libdecor_configuration_get_window_state(configuration, &state);
    // The state is read afresh with each configuration, so shownFullScreen and active follow the
    // compositor; beenActive stays set once it is set.
    frame.shownFullScreen = (state & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0;
    frame.active = (state & LIBDECOR_WINDOW_STATE_ACTIVE) != 0;
    frame.beenActive = frame.beenActive || frame.active;
    frame.changed = frame.changed || width != frame.logicalWidth || height != frame.logicalHeight;
    frame.logicalWidth = width;
    frame.logicalHeight = height;
    // Committing a state of the chosen size answers this configuration; the state object is needed
    // only for that call.
    libdecor_state* shown = libdecor_state_new(width, height);
    libdecor_frame_commit(decorated, shown, configuration);
    libdecor_state_free(shown);
    frame.configured = true;
}

void requestClose(libdecor_frame*, void* data) { static_cast<Frame*>(data)->closeRequested = true; }

// libdecor asks for the surface to be committed when its own drawing of the frame needs it.
void commitSurface(libdecor_frame*, void* data) { wl_surface_commit(static_cast<Frame*>(data)->surface); }

void dismissPopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface kFrameInterface = {configure, requestClose, commitSurface, dismissPopup, {}, {}, {}, {}, {},
                                            {},        {},           {},            {},           {}};

// A frame callback serves only once, so it is destroyed here; the null pendingFrame tells the
// refresher that the compositor would take a new buffer.
void frameDone(void* data, wl_callback* callback, std::uint32_t) {
    static_cast<Frame*>(data)->pendingFrame = nullptr;
    wl_callback_destroy(callback);
}

const wl_callback_listener kFrameDoneListener = {frameDone};

// A window keeps the program's size; full screen takes the output's. Said as limits on
// the size, not by taking the resize action away: libdecor then holds a window to the
// size it has, and a compositor (mutter) holds full screen to those limits too, showing a
// 640x480 picture stretched over the output.
void fitSize(Frame& frame) {
    // A window gets the same least and greatest size, the program's own; full screen passes 0 for
    // both, leaving the size to the output.
    const int width = frame.fullScreen ? 0 : kScreenWidth;
    const int height = frame.fullScreen ? 0 : kScreenHeight;
    libdecor_frame_set_min_content_size(frame.frame, width, height);
    libdecor_frame_set_max_content_size(frame.frame, width, height);
}

} // namespace

bool openFrame(Frame& frame, Connection& connection, bool fullScreen, const char* title, char* failure,
               std::size_t failureSize) {
    frame = Frame{};
    // Set first, so a libdecor error during the waits below lands in this frame.
    gReportingFrame = &frame;
    frame.surface = wl_compositor_create_surface(connection.compositor);
    // The frame's address is the listeners' data, so the Frame must stay in place while it is
    // open.
    wl_surface_add_listener(frame.surface, &kSurfaceListener, &frame);
    if (connection.viewporter != nullptr) {
        frame.viewport = wp_viewporter_get_viewport(connection.viewporter, frame.surface);
    }
    if (connection.fractionalScales != nullptr) {
        frame.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractionalScales, frame.surface);
        wp_fractional_scale_v1_add_listener(frame.fractional, &kFractionalScaleListener, &frame);
    }
    // libdecor_new can return null; the roundtrips run only where it did not.
    frame.decorations = libdecor_new(connection.display, &kDecorationsInterface);
    // libdecor binds what it needs as it hears of the compositor's globals, and makes a
    // frame's toplevel at once only when it has them: wait for it, before asking the
    // toplevel for anything.
    if (frame.decorations != nullptr &&
        (wl_display_roundtrip(connection.display) < 0 || wl_display_roundtrip(connection.display) < 0)) {
        std::snprintf(failure, failureSize, "the Wayland compositor closed the connection before showing the window");
        return false;
    }
    if (frame.decorations == nullptr) {
        std::snprintf(failure, failureSize, "libdecor cannot make a window on this compositor");
        return false;
    }
    // The title, application id and size limits are set before the frame is mapped, so the
    // compositor's first configuration already follows them.
    frame.frame = libdecor_decorate(frame.decorations, frame.surface, &kFrameInterface, &frame);
    libdecor_frame_set_title(frame.frame, title);
    libdecor_frame_set_app_id(frame.frame, kApplicationId);
    frame.fullScreen = fullScreen;
    fitSize(frame);
    if (fullScreen) {
        libdecor_frame_set_fullscreen(frame.frame, nullptr);
    }
    libdecor_frame_map(frame.frame);
    // wl_display_dispatch blocks until events come. The loop ends on the first configuration, on a
    // libdecor error, or on a lost connection, which shows as a negative return.
    while (!frame.configured && frame.failure[0] == 0) {
        if (wl_display_dispatch(connection.display) < 0) {
            std::snprintf(failure, failureSize, "the Wayland compositor closed the connection before showing the window");
            return false;
        }
    }
    if (frame.failure[0] != 0) {
        std::snprintf(failure, failureSize, "%s", frame.failure);
        return false;
    }
    return true;
}

void closeFrame(Frame& frame) {
    // Destroyed first, so frameDone cannot later write into a reset Frame.
    if (frame.pendingFrame != nullptr) {
        wl_callback_destroy(frame.pendingFrame);  // the compositor's answer will not be heard
    }
    if (frame.frame != nullptr) {
        // The parts are undone in the reverse order of openFrame: the frame before libdecor's
        // context, and the surface last. Parts that are still null are passed over.
        libdecor_frame_unref(frame.frame);
    }
    if (frame.decorations != nullptr) {
        libdecor_unref(frame.decorations);
    }
    if (frame.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(frame.fractional);
    }
    if (frame.viewport != nullptr) {
        wp_viewport_destroy(frame.viewport);
    }
    if (frame.surface != nullptr) {
        wl_surface_destroy(frame.surface);
    }
    gReportingFrame = nullptr;
    frame = Frame{};
}

void askForFullScreen(Frame& frame, bool fullScreen) {
    // The wish and the limits are set before asking; shownFullScreen changes only when the
    // compositor's configuration answers.
    frame.fullScreen = fullScreen;
    fitSize(frame);
    if (fullScreen) {
        libdecor_frame_set_fullscreen(frame.frame, nullptr);
    } else {
        libdecor_frame_unset_fullscreen(frame.frame);
    }
}

std::uint32_t frameScale(const Frame& frame, const Connection& connection) {
    // The fractional scale is used only with a viewport, since only the viewport can show a buffer
    // that is not a whole multiple of the logical size. Until the compositor prefers a scale (0),
    // the whole scale serves: outputs of scale 2 give 2 times 120, which is 240.
    if (frame.viewport != nullptr && frame.fractionalScale != 0) {
        return frame.fractionalScale;
    }
    return 120 * static_cast<std::uint32_t>(largestScale(connection, frame.entered, frame.enteredCount));
}

void showBuffer(Frame& frame, wl_buffer* buffer, const BufferArea& changed, std::uint32_t scale) {
    if (frame.viewport != nullptr) {
        // Through the viewport the buffer's size is free. A 640x480 window at 180 takes a 960x720
        // buffer, as devicePixels gives it, shown at 640x480.
        wl_surface_set_buffer_scale(frame.surface, 1);
        wp_viewport_set_destination(frame.viewport, frame.logicalWidth, frame.logicalHeight);
    } else {
        // Without a viewport the scale is whole: 240 gives a buffer scale of 2, so the buffer must
        // be twice the logical size.
        wl_surface_set_buffer_scale(frame.surface, static_cast<std::int32_t>(scale / 120));
    }
    wl_surface_attach(frame.surface, buffer, 0, 0);
    wl_surface_damage_buffer(frame.surface, changed.x, changed.y, changed.width, changed.height);
    // The callback is asked for before the commit, so it belongs to this buffer.
    frame.pendingFrame = wl_surface_frame(frame.surface);
    wl_callback_add_listener(frame.pendingFrame, &kFrameDoneListener, &frame);
    wl_surface_commit(frame.surface);
}
