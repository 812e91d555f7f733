/*
 * Turns an SDL key code and modifier state into what the key queue receives: one character, 255
 * and a PC scan code, nothing, or a switch to full screen. translateKey checks named keys in a
 * switch first. It hands codes 32 to 126 to printable, which applies Ctrl, Shift and Caps Lock as
 * a US layout does, and maps other character keys to themselves or '?'. Only modifiers, lock keys
 * and repeats of Alt+Enter give nothing; any other unmatched key gives 255 and 0.
 */
#include "platform/core/key_map.h"

namespace {

// Builds queued text of length 1 with its second byte 0; for example, one(27) is Escape.
KeyTranslation one(int character) {
    return KeyTranslation{KeyOutcome::Queue, KeyText{{static_cast<char>(character), 0}, 1}};
}

// Function, cursor and editing keys: 255, then the key's PC scan code.
KeyTranslation extended(int code) {
    // Both bytes and a length of 2 mark the key as extended, and extended(0) is the catch-all for
    // keys with no code.
    return KeyTranslation{KeyOutcome::Queue, KeyText{{static_cast<char>(255), static_cast<char>(code)}, 2}};
}

constexpr KeyTranslation kIgnore{KeyOutcome::Ignore, KeyText{{0, 0}, 0}};

// The character a printable key types with Shift held, on a US layout. Other layouts
// still give one character per key, which is all the program asks of a key.
char shifted(char character) {
    switch (character) {
    case '1': return '!';
    case '2': return '@';
    case '3': return '#';
    case '4': return '$';
    case '5': return '%';
    case '6': return '^';
    case '7': return '&';
    case '8': return '*';
    case '9': return '(';
    case '0': return ')';
    case '-': return '_';
    case '=': return '+';
    case '[': return '{';
    case ']': return '}';
    case '\\': return '|';
    case ';': return ':';
    case '\'': return '"';
    case ',': return '<';
    case '.': return '>';
    case '/': return '?';
    case '`': return '~';
    default: return character;
    }
}

KeyTranslation printable(SDL_Keycode key, std::uint16_t modifiers) {
    // Only lowercase a to z count as letters here; any other code in range falls through to the
    // Shift table below.
    const bool isLetter = key >= 'a' && key <= 'z';
    // Ctrl outranks Shift and Caps Lock: Ctrl+C gives 'c' - 'a' + 1 = 3, whatever else is held.
    // Ctrl with a non-letter has no effect.
    if (isLetter && (modifiers & KMOD_CTRL) != 0) {
        return one(key - 'a' + 1);
    }
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    if (isLetter) {
        // Shift inverts Caps Lock: with Caps Lock on, Shift+a gives 'a', because true != true is
        // false.
        const bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
        return one(upper ? key - 'a' + 'A' : key);
    }
    // Non-letters ignore Caps Lock, and Shift+1 gives '!' through shifted.
    return one(shift ? shifted(static_cast<char>(key)) : static_cast<char>(key));
}

} // namespace

KeyTranslation translateKey(SDL_Keycode key, std::uint16_t modifiers, bool repeat) {
    // Alt is tested only for Enter and F4; on every other key it leaves the result unchanged.
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool numLock = (modifiers & KMOD_NUM) != 0;
    switch (key) {
    // Modifiers and lock keys alone mean nothing.
    case SDLK_LSHIFT: case SDLK_RSHIFT:
    case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR: case SDLK_SCROLLLOCK:
        return kIgnore;

    case SDLK_RETURN: case SDLK_KP_ENTER:
        // Alt+Enter queues nothing and asks the display to switch modes, and repeats of a held key
        // are ignored so the switch happens once per press.
        if (alt) {
            return KeyTranslation{repeat ? KeyOutcome::Ignore : KeyOutcome::ToggleFullScreen, KeyText{{0, 0}, 0}};
        }
        return one(13);
    case SDLK_ESCAPE: return one(27);
    case SDLK_BACKSPACE: return one(8);
    case SDLK_TAB: return one(9);

    case SDLK_F1: return extended(59);
    case SDLK_F2: return extended(60);
    case SDLK_F3: return extended(61);
    case SDLK_F4:
        if (alt) {
            // Alt+F4 reaches the program as kCloseRequest, which is 255 and 'k', instead of F4's
            // 255 and 62.
            return KeyTranslation{KeyOutcome::Queue, kCloseRequest};
        }
        return extended(62);
    case SDLK_F5: return extended(63);
    case SDLK_F6: return extended(64);
    case SDLK_F7: return extended(65);
    case SDLK_F8: return extended(66);
    case SDLK_F9: return extended(67);
    case SDLK_F10: return extended(68);
    case SDLK_F11: return extended(133);
    case SDLK_F12: return extended(134);
    case SDLK_HOME: return extended(71);
    case SDLK_UP: return extended(72);
    case SDLK_PAGEUP: return extended(73);
    case SDLK_LEFT: return extended(75);
    case SDLK_RIGHT: return extended(77);
    case SDLK_END: return extended(79);
    case SDLK_DOWN: return extended(80);
    case SDLK_PAGEDOWN: return extended(81);
    case SDLK_INSERT: return extended(82);
    case SDLK_DELETE: return extended(83);

    // The keypad types digits with Num Lock on, and moves the cursor with it off.
    case SDLK_KP_0: return numLock ? one('0') : extended(82);
    // With Num Lock off, keypad 5 gives 76, a code that no other key here produces.
    case SDLK_KP_1: return numLock ? one('1') : extended(79);
    case SDLK_KP_2: return numLock ? one('2') : extended(80);
    case SDLK_KP_3: return numLock ? one('3') : extended(81);
    case SDLK_KP_4: return numLock ? one('4') : extended(75);
    case SDLK_KP_5: return numLock ? one('5') : extended(76);
    case SDLK_KP_6: return numLock ? one('6') : extended(77);
    case SDLK_KP_7: return numLock ? one('7') : extended(71);
    case SDLK_KP_8: return numLock ? one('8') : extended(72);
    case SDLK_KP_9: return numLock ? one('9') : extended(73);
    case SDLK_KP_PERIOD: return numLock ? one('.') : extended(83);
    case SDLK_KP_DIVIDE: return one('/');
    case SDLK_KP_MULTIPLY: return one('*');
    case SDLK_KP_MINUS: return one('-');
    case SDLK_KP_PLUS: return one('+');

    default:
        break;
    }
    if (key >= ' ' && key <= '~') {
        return printable(key, modifiers);
    }
    // A key of the layout that types a character beyond ASCII.
    if (key > '~' && (key & SDLK_SCANCODE_MASK) == 0) {
        // A code of 233 is queued as a single byte of 233, while 1000 becomes '?'.
        return one(key <= 255 ? key : '?');
    }
    // Any other key (media, system and the like) still ends the run.
    return extended(0);
}
