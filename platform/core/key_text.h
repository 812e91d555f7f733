// The text a key gives the program, whichever keyboard it comes from: the desktop's key
// map (platform/sdl/key_map.cpp, from SDL's key codes) and the page's (platform/web/
// dom_key.cpp, from the DOM's names) both build it here, so a key means the same on both.
//
// A key that types a character gives that one character; a function, cursor or editing
// key gives 255 and then the key's PC scan code; any other key that means something
// gives 255 and 0.
#pragma once

#include <cstdint>

#include "platform/display.h"

// The PC scan codes the program reports after 255. The keypad's 5 with Num Lock off is
// KeypadCentre; Other, any key that has none here (media, system and the like).
enum class ScanCode : std::uint8_t {
    Other = 0,
    F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68,
    Home = 71, Up = 72, PageUp = 73, Left = 75, KeypadCentre = 76, Right = 77,
    End = 79, Down = 80, PageDown = 81, Insert = 82, Delete = 83,
    F11 = 133, F12 = 134,
};

constexpr KeyText kNoKeyText{{0, 0}, 0};

// What a key press on the desktop means to the program: its text, nothing (modifiers and
// lock keys alone), or the display's own switch between full screen and a window. Every
// desktop key map gives one.
enum class KeyOutcome {
    Ignore,
    Queue,
    ToggleFullScreen,
};

struct KeyTranslation {
    KeyOutcome outcome;
    KeyText text;
};

// One character: a code point beyond the 8-bit range types '?'.
constexpr KeyText characterKey(std::uint32_t character) {
    return KeyText{{static_cast<char>(character <= 255 ? character : '?'), 0}, 1};
}

// A function, cursor or editing key.
constexpr KeyText scanCodeKey(ScanCode code) {
    return KeyText{{static_cast<char>(255), static_cast<char>(code)}, 2};
}

// Ctrl and a letter of either case: 1 for A to 26 for Z.
constexpr KeyText controlLetterKey(std::uint32_t letter) { return characterKey((letter | 0x20) - 'a' + 1); }

// The control characters of the keys that type one.
constexpr std::uint32_t kEnterCharacter = 13;
constexpr std::uint32_t kEscapeCharacter = 27;
constexpr std::uint32_t kBackspaceCharacter = 8;
constexpr std::uint32_t kTabCharacter = 9;

// Enter, and Alt+Enter: the display's own switch between full screen and a window, made
// once per press however long the keys are held, so that a repeat of it is nothing. Every
// key map asks this of an Enter key.
enum class EnterPress {
    Character,        // Enter alone types kEnterCharacter
    SwitchFullScreen, // Alt+Enter
    Nothing,          // a repeat of Alt+Enter
};
constexpr EnterPress pressOfEnter(bool alt, bool repeat) {
    return !alt ? EnterPress::Character : repeat ? EnterPress::Nothing : EnterPress::SwitchFullScreen;
}
