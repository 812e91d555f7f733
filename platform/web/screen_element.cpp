#include "platform/web/screen_element.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "platform/core/page_convert.h"
#include "platform/display.h"

namespace {

// clang-format off
EM_JS(int, inFullScreen, (), {
    return document.fullscreenElement === Module['canvas'].parentElement ? 1 : 0;
});

// The size of the window's inside, in CSS pixels.
EM_JS(double, windowWidth, (), { return window.innerWidth; });
EM_JS(double, windowHeight, (), { return window.innerHeight; });

EM_JS(void, sizeCanvas, (double width, double height), {
    const style = Module['canvas'].style;
    style.width = width + 'px';
    style.height = height + 'px';
});

EM_JS(void, requestFullScreen, (), {
    // Refused (no gesture, or a page that may not), the picture stays in the window.
    Module['canvas'].parentElement.requestFullscreen().catch(() => {});
});

EM_JS(void, exitFullScreen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
    }
});

EM_JS(void, setPointer, (int visible), {
    Module['canvas'].parentElement.style.cursor = visible ? "" : "none";
});
// clang-format on

void layOut() {
    if (!inFullScreen()) {
        sizeCanvas(kScreenWidth, kScreenHeight);
        return;
    }
    // Whole device pixels per page pixel, so that every page pixel is the same square:
    // a whole factor of CSS pixels alone would not be, on a screen that scales the page.
    const double ratio = emscripten_get_device_pixel_ratio();
    const Placement placement = placePicture(static_cast<std::int32_t>(std::floor(windowWidth() * ratio)),
                                             static_cast<std::int32_t>(std::floor(windowHeight() * ratio)));
    sizeCanvas(kScreenWidth * placement.scale / ratio, kScreenHeight * placement.scale / ratio);
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    layOut();
    return EM_FALSE;
}

EM_BOOL onFullScreenChange(int, const EmscriptenFullscreenChangeEvent*, void*) {
    layOut();
    return EM_FALSE;
}

} // namespace

void startFittingScreen() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onResize);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onFullScreenChange);
    layOut();
}

void stopFittingScreen() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    exitFullScreen();
    showPointer(true);
    sizeCanvas(kScreenWidth, kScreenHeight);
}

void switchFullScreen() {
    if (inFullScreen()) {
        exitFullScreen();
    } else {
        requestFullScreen();
    }
}

void showPointer(bool visible) {
    setPointer(visible ? 1 : 0);
}
