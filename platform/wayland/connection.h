// The compositor as the refresher finds it: the connection, the globals the picture needs
// (a compositor, shared memory, xdg-shell, which libdecor binds itself), those it uses
// where offered (a seat, the viewporter, fractional scaling), and every output with its
// scale.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"

struct Output {
    wl_output* output;
    std::uint32_t name;  // the global's
    std::int32_t scale;  // whole, as the output reports it; 1 until it does
};

constexpr int kMaxOutputs = 16;

struct Seat;

struct Connection {
    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;
    bool shell;                                          // xdg_wm_base is offered
    wp_viewporter* viewporter;                           // or null
    wp_fractional_scale_manager_v1* fractionalScales;   // or null
    wl_seat* seat;                                       // the first seat, or null: no keyboard
    Seat* seatListener;                                  // told of the seat's keyboard and pointer
    Output outputs[kMaxOutputs];
    int outputCount;
};

// Connects to the compositor the environment names and learns its globals and its
// outputs' scales. False, with nothing left open, where none answers or it lacks what the
// picture needs; `seat`, where given, hears of the seat's devices from then on.
bool connectToCompositor(Connection& connection, Seat* seat);
void disconnectFromCompositor(Connection& connection);

// The largest scale among `outputs` (wl_outputs the surface is on), 1 where there is none.
std::int32_t largestScale(const Connection& connection, wl_output* const* outputs, int count);
