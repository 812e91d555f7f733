// The display's operations as the animation calls them. Each only changes the plain
// state in gCanvas; the refresh (canvas_refresh.cpp) brings it to the screen at the
// browser's next frame.
#include "platform/web/canvas_display.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/display_request.h"
#include "platform/core/page_convert.h"
#include "platform/core/raster.h"
#include "platform/process/fault_report.h"
#include "platform/web/canvas_refresh.h"
#include "platform/web/keyboard.h"
#include "platform/web/screen_element.h"
#include "platform/web/taps.h"

CanvasDisplay gCanvas;

namespace {

// A colour as ImageData holds a pixel: red, green, blue and alpha bytes in that order,
// which a little-endian word (WebAssembly's) stores from its low byte up.
constexpr std::uint32_t canvasPixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return red | static_cast<std::uint32_t>(green) << 8 | static_cast<std::uint32_t>(blue) << 16 | 0xFF000000u;
}

// Ends the run as the desktop does on a display's fault: the display closed, one line
// saying why, status 1.
[[noreturn]] void endRun(const char* what, const char* why) {
    char text[256];
    std::snprintf(text, sizeof text, "%s: %s", what, why);
    closeDisplay();
    reportFault(text);
    std::exit(1);
}

} // namespace

void openDisplay(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t pages,
                 bool fullScreen, std::int32_t refreshRate) {
    if (gCanvas.open) {
        return;
    }
    if (!offersPage(width, height, bitsPerPixel, pages, refreshRate)) {
        endRun("cannot open a display",
               "it offers one 640x480 page of 8 bits at its own refresh rate, and nothing else");
    }
    const char* failure = startCanvas();
    if (failure != nullptr) {
        endRun("cannot open a display", failure);
    }
    std::memset(&gCanvas, 0, sizeof gCanvas);
    // The default palette: black throughout, until the animation sets its own.
    for (std::uint32_t& colour : gCanvas.colours) {
        colour = canvasPixel(0, 0, 0);
    }
    gCanvas.pictureChanged = true;
    gCanvas.open = true;
    startPace(gCanvas.pace, emscripten_get_now());
    // Full screen needs a person's gesture, so the page asked for it on the click that
    // started the run; here the picture is laid out for what the browser granted.
    static_cast<void>(fullScreen);
    listenToKeys();
    listenToTaps();
    startRefresh();
}

void hidePointer(std::int32_t x, std::int32_t y, std::int32_t visible) {
    // A page cannot move the pointer, so x and y have nothing to do.
    static_cast<void>(x), static_cast<void>(y);
    if (gCanvas.open) {
        showPointer(visible != 0);
    }
}

void setPaletteEntry(std::int32_t index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    if (!gCanvas.open || index < 0 || index >= kPaletteSize) {
        return;
    }
    gCanvas.colours[index] = canvasPixel(levelIntensity(paletteLevel(red)), levelIntensity(paletteLevel(green)),
                                         levelIntensity(paletteLevel(blue)));
    gCanvas.pictureChanged = true;
}

void fillCircle(float x, float y, float radius, std::int32_t colour) {
    if (gCanvas.open && !rasterCircle(gCanvas.page, x, y, radius, colour).empty()) {
        gCanvas.pictureChanged = true;
    }
}

KeyText pollKey() {
    return gCanvas.open ? popKey(gCanvas.keys) : KeyText{{0, 0}, 0};
}

void pauseMs(std::int32_t milliseconds) {
    gCanvas.frames += 1;
    const double wait = pauseFrame(gCanvas.pace, emscripten_get_now(), milliseconds);
    if (wait > 0) {
        // The browser refreshes, and hands over key events, only while the page yields.
        emscripten_sleep(static_cast<unsigned>(wait));
        resumePace(gCanvas.pace, emscripten_get_now());
    }
    // The refresh runs only while the program yields, and then may have failed.
    if (gCanvas.failure[0] != '\0') {
        endRun("cannot show the picture", gCanvas.failure);
    }
}

void closeDisplay() {
    if (!gCanvas.open) {
        return;
    }
    gCanvas.open = false;
    stopListeningToKeys();
    stopListeningToTaps();
    stopRefresh();
    leaveScreen();
}

// The frames run so far, for the page's benchmark (bench/web/).
extern "C" EMSCRIPTEN_KEEPALIVE double disctrailFrames() {
    return gCanvas.frames;
}
