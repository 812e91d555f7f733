// The picture's window on a Wayland compositor: its surface, in libdecor's frame (which
// makes the xdg-shell toplevel, full screen or a 640x480 window with decorations), and
// the scale it is shown at, in the output's own pixels: the compositor's fractional scale
// where it offers one, else the largest whole scale of the outputs the surface is on.
#pragma once

#include <libdecor.h>
#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

#include "platform/wayland/connection.h"

struct Frame {
    wl_surface* surface;
    wp_viewport* viewport;              // the buffer shown at the logical size; null without the viewporter
    wp_fractional_scale_v1* fractional; // null without fractional scaling
    libdecor* decorations;
    libdecor_frame* frame;
    wl_callback* pendingFrame;          // asked when the compositor would take a new buffer; null once it said
    wl_output* entered[kMaxOutputs];    // the outputs the surface is on
    int enteredCount;
    std::uint32_t fractionalScale;      // in 120ths, as the compositor prefers it; 0 until it says
    bool configured;                    // the compositor has said how it shows the window
    std::int32_t logicalWidth;          // as configured, in the compositor's logical pixels
    std::int32_t logicalHeight;
    bool fullScreen;                    // as asked of the compositor
    bool shownFullScreen;               // as the compositor shows it
    bool active;                        // the compositor's active window
    bool beenActive;                    // ... at least once
    bool closeRequested;                // the window's close button, or the compositor's request
    bool changed;                       // size or scale changed since the picture last looked
    char failure[160];                  // what libdecor reported, where it did
};

// The window's size in the output's own pixels, `logical` long at `fractionalScale`/120,
// rounded to the nearest as the fractional-scale protocol has clients round it.
constexpr std::int32_t devicePixels(std::int32_t logical, std::uint32_t fractionalScale) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(logical) * fractionalScale + 60) / 120);
}

// Opens the window, full screen where asked, and waits for the compositor's first
// configuration. False, with the reason, where the compositor will not have it.
bool openFrame(Frame& frame, Connection& connection, bool fullScreen, const char* title, char* failure,
               std::size_t failureSize);
void closeFrame(Frame& frame);

// Alt+Enter: full screen to a window, or back; the compositor's configuration follows.
void askForFullScreen(Frame& frame, bool fullScreen);

// The scale the window is shown at, in 120ths.
std::uint32_t frameScale(const Frame& frame, const Connection& connection);

// Part of a buffer, in its pixels.
struct BufferArea {
    std::int32_t x, y, width, height;
};

// Shows `buffer`, of the output's pixels, at the window's logical size: through the
// viewport where there is one, and otherwise at the whole scale that makes it so; only
// `changed` of it is new. Asks to hear when the compositor would take the next one
// (`pendingFrame` null again).
void showBuffer(Frame& frame, wl_buffer* buffer, const BufferArea& changed, std::uint32_t scale);
