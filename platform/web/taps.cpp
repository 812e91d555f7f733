#include "platform/web/taps.h"

#include <emscripten/html5.h>

#include "platform/core/key_queue.h"
#include "platform/web/canvas_display.h"
#include "platform/web/tap.h"

namespace {

TouchTrack gTouch;

// The browser reports every finger on the screen, and marks those the event is about.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void*) {
    bool tapped = false;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& point = event->touches[i];
        if (!point.isChanged) {
            continue;
        }
        const auto finger = static_cast<std::int32_t>(point.identifier);
        const auto x = static_cast<double>(point.clientX);
        const auto y = static_cast<double>(point.clientY);
        switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            touchStarted(gTouch, finger, x, y, event->numTouches);
            break;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            touchMoved(gTouch, finger, x, y);
            break;
        case EMSCRIPTEN_EVENT_TOUCHEND:
            if (touchEnded(gTouch, finger, x, y)) {
                pushKey(gCanvas.screen.keys, kCloseRequest);
                tapped = true;
            }
            break;
        default:
            touchCancelled(gTouch);
            break;
        }
    }
    // The tap that ends the run is kept from the browser, whose click would follow it onto
    // whatever the ended run shows there ("Run again" among it). Anything else is left to
    // the browser: a scroll or a pinch of the page goes on as it would.
    return tapped ? EM_TRUE : EM_FALSE;
}

} // namespace

void listenToTaps() {
    gTouch = TouchTrack{};
    emscripten_set_touchstart_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onTouch);
}

void stopListeningToTaps() {
    emscripten_set_touchstart_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}
