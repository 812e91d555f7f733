/*
 * Turns an SDL key code, its modifier mask and its repeat flag into a KeyTranslation: ignore the
 * key, queue key text, or switch full screen. translateKey first handles named keys in one switch.
 * It then hands printable ASCII to printable, which applies Ctrl, Shift and Caps Lock. Codes above
 * '~' without SDL's scancode bit pass through as their own character, and every remaining code
 * becomes ScanCode::Other. The helpers one and extended wrap a character or a scan code in a Queue
 * outcome, and no state is kept between calls.
 */
#include "platform/sdl/key_map.h"

namespace {

KeyTranslation one(std::uint32_t character) { return KeyTranslation{KeyOutcome::Queue, characterKey(character)}; }

KeyTranslation extended(ScanCode code) { return KeyTranslation{KeyOutcome::Queue, scanCodeKey(code)}; }

constexpr KeyTranslation kIgnore{KeyOutcome::Ignore, kNoKeyText};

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

// Only called for codes from ' ' to '~', so narrowing the key to char below keeps its value.
KeyTranslation printable(SDL_Keycode key, std::uint16_t modifiers) {
    const bool isLetter = key >= 'a' && key <= 'z';
    // Ctrl with a letter wins over Shift and Caps Lock, so Ctrl+Shift+a gives the same control key
    // as Ctrl+a; with any other printable key Ctrl is dropped.
    if (isLetter && (modifiers & KMOD_CTRL) != 0) {
        return KeyTranslation{KeyOutcome::Queue, controlLetterKey(static_cast<std::uint32_t>(key))};
    }
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    if (isLetter) {
        // Shift and Caps Lock cancel each other. With one of them, 'a' becomes 'a' - 'a' + 'A' =
        // 'A'; with both, it stays 'a'.
        const bool upper = shift != ((modifiers & KMOD_CAPS) != 0);
        return one(static_cast<std::uint32_t>(upper ? key - 'a' + 'A' : key));
    }
    // Shift maps '1' to '!' through shifted, and keys with no shifted form, such as space, stay as
    // they are.
    return one(static_cast<unsigned char>(shift ? shifted(static_cast<char>(key)) : static_cast<char>(key)));
}

} // namespace

KeyTranslation translateKey(SDL_Keycode key, std::uint16_t modifiers, bool repeat) {
    // KMOD_ALT covers both Alt keys, so either one counts here and in the Alt+F4 check.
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
        // What Enter does depends on Alt and on whether the press is a repeat. pressOfEnter
        // decides, and its Nothing result falls out of this switch to kIgnore.
        switch (pressOfEnter(alt, repeat)) {
        case EnterPress::Character: return one(kEnterCharacter);
        case EnterPress::SwitchFullScreen: return KeyTranslation{KeyOutcome::ToggleFullScreen, kNoKeyText};
        case EnterPress::Nothing: break;
        }
        return kIgnore;
    case SDLK_ESCAPE: return one(kEscapeCharacter);
    case SDLK_BACKSPACE: return one(kBackspaceCharacter);
    case SDLK_TAB: return one(kTabCharacter);

    case SDLK_F1: return extended(ScanCode::F1);
    case SDLK_F2: return extended(ScanCode::F2);
    case SDLK_F3: return extended(ScanCode::F3);
    case SDLK_F4:
        // Alt+F4 queues a close request instead of the F4 key.
        if (alt) {
            return KeyTranslation{KeyOutcome::Queue, kCloseRequest};
        }
        return extended(ScanCode::F4);
    case SDLK_F5: return extended(ScanCode::F5);
    case SDLK_F6: return extended(ScanCode::F6);
    case SDLK_F7: return extended(ScanCode::F7);
    case SDLK_F8: return extended(ScanCode::F8);
    case SDLK_F9: return extended(ScanCode::F9);
    case SDLK_F10: return extended(ScanCode::F10);
    case SDLK_F11: return extended(ScanCode::F11);
    case SDLK_F12: return extended(ScanCode::F12);
    case SDLK_HOME: return extended(ScanCode::Home);
    case SDLK_UP: return extended(ScanCode::Up);
    case SDLK_PAGEUP: return extended(ScanCode::PageUp);
    case SDLK_LEFT: return extended(ScanCode::Left);
    case SDLK_RIGHT: return extended(ScanCode::Right);
    case SDLK_END: return extended(ScanCode::End);
    case SDLK_DOWN: return extended(ScanCode::Down);
    case SDLK_PAGEDOWN: return extended(ScanCode::PageDown);
    case SDLK_INSERT: return extended(ScanCode::Insert);
    case SDLK_DELETE: return extended(ScanCode::Delete);

    // The keypad types digits with Num Lock on, and moves the cursor with it off.
    case SDLK_KP_0: return numLock ? one('0') : extended(ScanCode::Insert);
    case SDLK_KP_1: return numLock ? one('1') : extended(ScanCode::End);
    case SDLK_KP_2: return numLock ? one('2') : extended(ScanCode::Down);
    case SDLK_KP_3: return numLock ? one('3') : extended(ScanCode::PageDown);
    case SDLK_KP_4: return numLock ? one('4') : extended(ScanCode::Left);
    case SDLK_KP_5: return numLock ? one('5') : extended(ScanCode::KeypadCentre);
    case SDLK_KP_6: return numLock ? one('6') : extended(ScanCode::Right);
    case SDLK_KP_7: return numLock ? one('7') : extended(ScanCode::Home);
    case SDLK_KP_8: return numLock ? one('8') : extended(ScanCode::Up);
    case SDLK_KP_9: return numLock ? one('9') : extended(ScanCode::PageUp);
    case SDLK_KP_PERIOD: return numLock ? one('.') : extended(ScanCode::Delete);
    // The keypad's operator keys type their character whatever the Num Lock state.
    case SDLK_KP_DIVIDE: return one('/');
    case SDLK_KP_MULTIPLY: return one('*');
    case SDLK_KP_MINUS: return one('-');
    case SDLK_KP_PLUS: return one('+');

    default:
        break;
    }
    // Only codes that no case above has claimed get here, so printable never sees a named or
    // keypad key.
    if (key >= ' ' && key <= '~') {
        return printable(key, modifiers);
    }
    // A key of the layout that types a character beyond ASCII.
    if (key > '~' && (key & SDLK_SCANCODE_MASK) == 0) {
        // SDL gives such a key its character's code point with the scancode bit clear. Keys with
        // no character carry that bit and so drop through to Other.
        return one(static_cast<std::uint32_t>(key));
    }
    // Any other key (media, system and the like) still ends the run.
    return extended(ScanCode::Other);
}
