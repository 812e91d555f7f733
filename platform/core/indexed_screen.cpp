/*
 * Applies the animation's drawing, palette and key calls to an IndexedScreen, and each one does
 * nothing while the screen is not open. Drawing widens the changed rectangle and palette writes
 * raise paletteChanged, so a display can resend only what these report. clearScreen sets the
 * starting state that the others build on.
 */
#include "platform/core/indexed_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/fault_line.h"
#include "platform/core/key_text.h"
#include "platform/core/page_convert.h"

void clearScreen(IndexedScreen& screen) {
    // Zeroing closes the screen, blacks the page and levels, clears paletteChanged and empties the
    // key queue; changed is then set to kNothingDrawn, the value that fillScreenCircle's merging
    // grows from.
    std::memset(&screen, 0, sizeof screen);
    screen.changed = kNothingDrawn;
}

void setScreenPaletteEntry(IndexedScreen& screen, std::int32_t index, std::int32_t red, std::int32_t green,
                           std::int32_t blue) {
    // A closed screen or an index outside the palette leaves both levels and paletteChanged
    // untouched.
    if (!screen.open || index < 0 || index >= kPaletteSize) {
        return;
    }
    screen.levels[index][0] = paletteLevel(red);
    screen.levels[index][1] = paletteLevel(green);
    screen.levels[index][2] = paletteLevel(blue);
    screen.paletteChanged = true;
}

void fillScreenCircle(IndexedScreen& screen, float x, float y, float radius, std::int32_t colour) {
    if (!screen.open) {
        return;
    }
    const DirtyRect drawn = rasterCircle(screen.page, x, y, radius, colour);
    if (!drawn.empty()) {
        DirtyRect& changed = screen.changed;
        // This is the union of both rectangles: changed rows 10 to 20 and a disc on rows 15 to 30
        // give rows 10 to 30. An empty raster leaves changed as it was.
        changed = DirtyRect{std::min(changed.top, drawn.top), std::max(changed.bottom, drawn.bottom),
                            std::min(changed.left, drawn.left), std::max(changed.right, drawn.right)};
    }
}

KeyText takeScreenKey(IndexedScreen& screen) { return screen.open ? popKey(screen.keys) : kNoKeyText; }

void describeRefusedRequest(char* text, std::size_t textSize, std::int32_t width, std::int32_t height,
                            std::int32_t bitsPerPixel, std::int32_t pages, std::int32_t refreshRate) {
    char why[200];
    // The offered page size comes first, then the request in the order pages, width, height, bits
    // and refresh.
    std::snprintf(why, sizeof why,
                  "it offers one %dx%d page of 8 bits at its own refresh rate, not %d page(s) of %dx%d at %d bits and "
                  "%d Hz",
                  kScreenWidth, kScreenHeight, pages, width, height, bitsPerPixel, refreshRate);
    describeFault(text, textSize, Fault::NoDisplay, why);
}
