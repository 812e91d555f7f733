// The display's operations as the animation calls them. Each only changes the plain
// state in gCanvas; the refresh (canvas_refresh.cpp) brings it to the screen at the
// browser's next frame.
#include "platform/web/canvas_display.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/display_request.h"
#include "platform/core/fault_line.h"
#include "platform/core/key_queue.h"
#include "platform/process/fault_report.h"
#include "platform/web/canvas_refresh.h"
#include "platform/web/keyboard.h"
#include "platform/web/screen_element.h"
#include "platform/web/taps.h"

CanvasDisplay gCanvas;

namespace {

// Ends the run as the desktop does on a display's fault: the display closed, one line
// saying why, status 1.
[[noreturn]] void endRun(Fault fault, const char* why) {
    char text[256];
    describeFault(text, sizeof text, fault, why);
    closeDisplay();
    reportFault(text);
    std::exit(1);
}

} // namespace

void openDisplay(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t pages,
                 bool fullScreen, std::int32_t refreshRate) {
    if (gCanvas.screen.open) {
        return;
    }
    if (!offersPage(width, height, bitsPerPixel, pages, refreshRate)) {
        char text[256];
        describeRefusedRequest(text, sizeof text, width, height, bitsPerPixel, pages, refreshRate);
        reportFault(text);
        std::exit(1);
    }
    const char* failure = startCanvas();
    if (failure != nullptr) {
        endRun(Fault::NoDisplay, failure);
    }
    std::memset(&gCanvas, 0, sizeof gCanvas);
    // Black throughout, until the animation draws and sets its own palette; shown whole at
    // the first refresh.
    clearScreen(gCanvas.screen);
    gCanvas.screen.paletteChanged = true;
    gCanvas.screen.open = true;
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
    if (gCanvas.screen.open) {
        showPointer(visible != 0);
    }
}

void setPaletteEntry(std::int32_t index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    setScreenPaletteEntry(gCanvas.screen, index, red, green, blue);
}

void fillCircle(float x, float y, float radius, std::int32_t colour) { fillScreenCircle(gCanvas.screen, x, y, radius, colour); }

KeyText pollKey() { return takeScreenKey(gCanvas.screen); }

void pauseMs(std::int32_t milliseconds) {
    gCanvas.frames += 1;
    const double wait = pauseFrame(gCanvas.pace, emscripten_get_now(), milliseconds);
    if (wait > 0) {
        // The browser refreshes, and hands over key events, only while the page yields.
        emscripten_sleep(static_cast<unsigned>(wait));
        resumePace(gCanvas.pace, emscripten_get_now());
        // The browser changes full screen only while the page yields, as it hands over keys.
        if (fullScreenTakenAway()) {
            pushKey(gCanvas.screen.keys, kCloseRequest);
        }
    }
    // The refresh runs only while the program yields, and then may have failed.
    if (gCanvas.failure[0] != '\0') {
        endRun(Fault::NoPicture, gCanvas.failure);
    }
}

void closeDisplay() {
    if (!gCanvas.screen.open) {
        return;
    }
    gCanvas.screen.open = false;
    stopListeningToKeys();
    stopListeningToTaps();
    stopRefresh();
    leaveScreen();
}

// The frames run so far, for the page's benchmark (bench/web/).
extern "C" EMSCRIPTEN_KEEPALIVE double disctrailFrames() {
    return gCanvas.frames;
}
