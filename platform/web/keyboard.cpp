#include "platform/web/keyboard.h"

#include <emscripten/html5.h>

#include "platform/core/key_queue.h"
#include "platform/web/canvas_display.h"
#include "platform/web/dom_key.h"
#include "platform/web/screen_element.h"

namespace {

// Returns whether the browser must not act on the key too.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    const DomKeyTranslation key = translateDomKey(event->key, DomModifiers{event->ctrlKey != 0, event->altKey != 0});
    switch (key.outcome) {
    case DomKeyOutcome::Queue:
        // Kept from the browser, which would otherwise reload the page for F5, scroll it
        // for Space or move the focus for Tab.
        pushKey(gCanvas.keys, key.text);
        return EM_TRUE;
    case DomKeyOutcome::SwitchFullScreen:
        switchFullScreen();
        return EM_TRUE;
    case DomKeyOutcome::BrowserFullScreen:
    case DomKeyOutcome::Ignore:
        break;
    }
    return EM_FALSE;
}

} // namespace

void listenToKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
}

void stopListeningToKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}
