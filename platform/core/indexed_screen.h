// The indexed screen as every display keeps it for the animation: the page of colour
// indices, the palette's levels, what changed since the display last took it, and the
// keys waiting. The desktop's SDL display keeps one under its lock, shared with its
// refresh thread (platform/desktop/shared_display.h); the page's display keeps one on the
// page's only thread (platform/web/canvas_display.h). display.h's drawing, palette and
// key calls are these functions on it, so a rule of the picture lives here once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/key_queue.h"
#include "platform/core/raster.h"
#include "platform/display.h"

struct IndexedScreen {
    bool open;                               // the display shows it; until then every call does nothing
    std::uint8_t page[kScreenWidth * kScreenHeight];
    std::uint8_t levels[kPaletteSize][3];   // red, green, blue, 0..63 each
    bool paletteChanged;                     // since the display last took the levels
    DirtyRect changed;                       // what was drawn since the display last took the page
    KeyQueue keys;
};

// Closed, the page and every palette entry black, nothing drawn or changed, no key.
void clearScreen(IndexedScreen& screen);

// Entry `index` set from components 0..255, where the screen is open and the index one of
// the palette's; anything else is ignored.
void setScreenPaletteEntry(IndexedScreen& screen, std::int32_t index, std::int32_t red, std::int32_t green,
                           std::int32_t blue);

// The whole disc drawn (rasterCircle's rule), and the area it covered added to what changed.
void fillScreenCircle(IndexedScreen& screen, float x, float y, float radius, std::int32_t colour);

// The oldest key waiting; empty text where none waits or the screen is closed.
KeyText takeScreenKey(IndexedScreen& screen);

// Why openDisplay refuses a request that offersPage (display_request.h) turns down, in
// one line that every display says alike.
void describeRefusedRequest(char* text, std::size_t textSize, std::int32_t width, std::int32_t height,
                            std::int32_t bitsPerPixel, std::int32_t pages, std::int32_t refreshRate);
