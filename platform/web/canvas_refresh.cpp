#include "platform/web/canvas_refresh.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/page_convert.h"
#include "platform/web/canvas_display.h"

namespace {

// The canvas's pixels, which an ImageData made once over this memory shows: the wasm
// memory never grows, so the view stays valid.
std::uint32_t gPixels[kScreenWidth * kScreenHeight];

// Each palette entry as the canvas takes a pixel, made from the levels when they change.
std::uint32_t gColours[kPaletteSize];

// The browser's request for the next refresh, while one is pending.
long gNextRefresh;

// A colour as ImageData holds a pixel: red, green, blue and alpha bytes in that order,
// which a little-endian word (WebAssembly's) stores from its low byte up.
constexpr std::uint32_t canvasPixel(const std::uint8_t level[3]) {
    return levelIntensity(level[0]) | static_cast<std::uint32_t>(levelIntensity(level[1])) << 8 |
           static_cast<std::uint32_t>(levelIntensity(level[2])) << 16 | 0xFF000000u;
}

// clang-format off
// 0, or 1 where the page gave no canvas, 2 where the browser gives it no 2D context.
EM_JS(int, takeCanvas, (const std::uint32_t* pixels, int width, int height), {
    const canvas = Module['canvas'];
    if (!canvas || !canvas.getContext) {
        return 1;
    }
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    if (!context) {
        return 2;
    }
    Module.disctrailContext = context;
    Module.disctrailImage = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    return 0;
});

// 0, or 1 with the browser's error in `why` where it could not draw.
EM_JS(int, putPicture, (char* why, int size), {
    try {
        Module.disctrailContext.putImageData(Module.disctrailImage, 0, 0);
        return 0;
    } catch (error) {
        // Never empty: an empty reason would read as no failure.
        stringToUTF8(String(error) || 'an error without a message', why, size);
        return 1;
    }
});
// clang-format on

EM_BOOL refresh(double, void*) {
    IndexedScreen& screen = gCanvas.screen;
    if (screen.paletteChanged) {
        for (int i = 0; i < kPaletteSize; ++i) {
            gColours[i] = canvasPixel(screen.levels[i]);
        }
    }
    // The whole picture, whenever anything of it changed: the palette changes every frame.
    if (screen.paletteChanged || !screen.changed.empty()) {
        convertRows(screen.page, gColours, reinterpret_cast<std::uint8_t*>(gPixels), kScreenWidth * 4,
                    Placement{1, 0, 0}, 0, kScreenHeight - 1);
        if (putPicture(gCanvas.failure, sizeof gCanvas.failure) != 0) {
            // No next refresh: the program ends at its next pause, with the reason. A
            // picture that stands still while the animation runs on would look like a
            // run that has hung.
            return EM_FALSE;
        }
        screen.paletteChanged = false;
        screen.changed = kNothingDrawn;
    }
    gNextRefresh = emscripten_request_animation_frame(refresh, nullptr);
    return EM_FALSE;
}

} // namespace

const char* startCanvas() {
    switch (takeCanvas(gPixels, kScreenWidth, kScreenHeight)) {
    case 0: return nullptr;
    case 1: return "the page has no canvas for it";
    default: return "the browser gives the canvas no 2D drawing context";
    }
}

void startRefresh() {
    gNextRefresh = emscripten_request_animation_frame(refresh, nullptr);
}

void stopRefresh() {
    // Cancelled rather than left to find the display closed: the runtime ends soon after,
    // and nothing may call into it then.
    emscripten_cancel_animation_frame(gNextRefresh);
}
