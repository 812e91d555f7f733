#include "platform/web/keyboard.h"

#include <emscripten/html5.h>

#include "platform/core/key_queue.h"
#include "platform/web/canvas_display.h"
#include "platform/web/dom_key.h"
#include "platform/web/screen_element.h"

namespace {

DomKeyTranslation translate(const EmscriptenKeyboardEvent* event) {
    return translateDomKey(event->key, DomModifiers{event->ctrlKey != 0, event->altKey != 0}, event->repeat != 0);
}

// Returns whether the browser must not act on the key too.
EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
    const DomKeyTranslation key = translate(event);
    switch (key.outcome) {
    case DomKeyOutcome::Queue:
        // Kept from the browser, which would otherwise reload the page for F5, scroll it
        // for Space or move the focus for Tab.
        pushKey(gCanvas.screen.keys, key.text);
        return EM_TRUE;
    case DomKeyOutcome::SwitchFullScreen:
        switchFullScreen();
        return EM_TRUE;
    case DomKeyOutcome::KeepFromBrowser:
        return EM_TRUE;
    case DomKeyOutcome::Ignore:
        break;
    }
    return EM_FALSE;
}

// A menu bar opens as Alt is let go, unless its press or its release was kept.
EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* event, void*) {
    return translate(event).outcome == DomKeyOutcome::KeepFromBrowser ? EM_TRUE : EM_FALSE;
}

} // namespace

void listenToKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, onKeyUp);
}

void stopListeningToKeys() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
}
