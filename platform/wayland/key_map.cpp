/*
 * Turns one key press, as xkbcommon sees it, into the program's KeyTranslation. Modifier and lock
 * keys on their own are ignored, and Enter goes through pressOfEnter. Escape, Backspace and Tab
 * give their characters, function, cursor and editing keys give scan codes, and Alt+F4 gives a
 * close request. Any other key gives its character or, where it has none, ScanCode::Other.
 * translateXkbPress reads the symbol, the character and Alt's state from the keyboard's state and
 * passes them on.
 */
#include "platform/wayland/key_map.h"

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

// A press queued as a character; extended queues it as a scan code instead.
KeyTranslation one(std::uint32_t character) { return KeyTranslation{KeyOutcome::Queue, characterKey(character)}; }

KeyTranslation extended(ScanCode code) { return KeyTranslation{KeyOutcome::Queue, scanCodeKey(code)}; }

constexpr KeyTranslation kIgnore{KeyOutcome::Ignore, kNoKeyText};

} // namespace

KeyTranslation translateXkbKey(xkb_keysym_t symbol, std::uint32_t character, bool alt) {
    switch (symbol) {
    // Modifiers and lock keys alone mean nothing.
    case XKB_KEY_Shift_L: case XKB_KEY_Shift_R:
    case XKB_KEY_Control_L: case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L: case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L: case XKB_KEY_Meta_R:
    case XKB_KEY_Super_L: case XKB_KEY_Super_R:
    case XKB_KEY_Hyper_L: case XKB_KEY_Hyper_R:
    case XKB_KEY_ISO_Level3_Shift: case XKB_KEY_ISO_Level5_Shift: case XKB_KEY_Mode_switch:
    case XKB_KEY_Caps_Lock: case XKB_KEY_Shift_Lock: case XKB_KEY_Num_Lock: case XKB_KEY_Scroll_Lock:
        return kIgnore;

    case XKB_KEY_Return: case XKB_KEY_KP_Enter:
        // pressOfEnter decides, with Alt's state, whether Enter types, switches full screen or
        // does nothing; Nothing falls through to the ignore below.
        switch (pressOfEnter(alt, false)) {
        case EnterPress::Character: return one(kEnterCharacter);
        case EnterPress::SwitchFullScreen: return KeyTranslation{KeyOutcome::ToggleFullScreen, kNoKeyText};
        case EnterPress::Nothing: break;
        }
        return kIgnore;
    case XKB_KEY_Escape: return one(kEscapeCharacter);
    case XKB_KEY_BackSpace: return one(kBackspaceCharacter);
    // ISO_Left_Tab is the symbol Shift+Tab gives, so Shift+Tab still types Tab.
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return one(kTabCharacter);

    case XKB_KEY_F1: return extended(ScanCode::F1);
    case XKB_KEY_F2: return extended(ScanCode::F2);
    case XKB_KEY_F3: return extended(ScanCode::F3);
    // With Alt held, F4 queues a close request in place of its own scan code.
    case XKB_KEY_F4: return alt ? KeyTranslation{KeyOutcome::Queue, kCloseRequest} : extended(ScanCode::F4);
    case XKB_KEY_F5: return extended(ScanCode::F5);
    case XKB_KEY_F6: return extended(ScanCode::F6);
    case XKB_KEY_F7: return extended(ScanCode::F7);
    case XKB_KEY_F8: return extended(ScanCode::F8);
    case XKB_KEY_F9: return extended(ScanCode::F9);
    case XKB_KEY_F10: return extended(ScanCode::F10);
    case XKB_KEY_F11: return extended(ScanCode::F11);
    case XKB_KEY_F12: return extended(ScanCode::F12);

    // The cursor and editing keys, and the keypad's with Num Lock off; with it on, the
    // keypad's keys type their characters, below.
    case XKB_KEY_Home: case XKB_KEY_KP_Home: return extended(ScanCode::Home);
    case XKB_KEY_Up: case XKB_KEY_KP_Up: return extended(ScanCode::Up);
    case XKB_KEY_Prior: case XKB_KEY_KP_Prior: return extended(ScanCode::PageUp);
    case XKB_KEY_Left: case XKB_KEY_KP_Left: return extended(ScanCode::Left);
    case XKB_KEY_KP_Begin: return extended(ScanCode::KeypadCentre);
    case XKB_KEY_Right: case XKB_KEY_KP_Right: return extended(ScanCode::Right);
    case XKB_KEY_End: case XKB_KEY_KP_End: return extended(ScanCode::End);
    case XKB_KEY_Down: case XKB_KEY_KP_Down: return extended(ScanCode::Down);
    case XKB_KEY_Next: case XKB_KEY_KP_Next: return extended(ScanCode::PageDown);
    case XKB_KEY_Insert: case XKB_KEY_KP_Insert: return extended(ScanCode::Insert);
    case XKB_KEY_Delete: case XKB_KEY_KP_Delete: return extended(ScanCode::Delete);

    default:
        break;
    }
    // Any key that types something queues that character, including the control character
    // xkbcommon gives for Ctrl and a letter.
    if (character != 0) {
        return one(character);
    }
    // Any other key (media, system and the like) still ends the run.
    return extended(ScanCode::Other);
}

KeyTranslation translateXkbPress(xkb_state* state, xkb_keycode_t code) {
    // Alt counts wherever it is in the effective modifiers, whether held, latched or locked. A key
    // with more than one symbol gives no single symbol, so it falls to its character or to
    // ScanCode::Other.
    const bool alt = xkb_state_mod_name_is_active(state, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0;
    return translateXkbKey(xkb_state_key_get_one_sym(state, code), xkb_state_key_get_utf32(state, code), alt);
}
