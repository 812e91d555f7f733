// What a browser's key press means to the program, from the DOM's name for the key
// (KeyboardEvent.key): one character for a key that types one, two (255 and the key's PC
// scan code, as on the desktop) for function, cursor and editing keys, nothing for
// modifiers and lock keys alone, and the display's switch between full screen and a
// window.
#pragma once

#include "platform/display.h"

enum class DomKeyOutcome {
    Ignore,            // a modifier or lock key alone, or a repeat of Alt+Enter
    KeepFromBrowser,   // Alt alone: nothing for the program, but the browser's menu bar
                       // would open on it and swallow the next key (Firefox on Linux)
    Queue,             // a key for the program: `text`
    SwitchFullScreen,  // Alt+Enter, as on the desktop
};

struct DomKeyTranslation {
    DomKeyOutcome outcome;
    KeyText text;
};

struct DomModifiers {
    bool ctrl;
    bool alt;
};

// `key` is KeyboardEvent.key in UTF-8: the character typed, or a name such as "Shift",
// "F5" or "ArrowUp"; `repeat`, whether the key is held and this press is its repeat.
DomKeyTranslation translateDomKey(const char* key, DomModifiers modifiers, bool repeat);
