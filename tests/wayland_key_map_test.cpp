// The keys on a Wayland compositor, through xkbcommon with real layouts, as the seat asks:
// a key's press under a keyboard state, with modifiers and locks as the compositor reports
// them.
#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "platform/wayland/key_map.h"

namespace {

// The text is copied by length rather than up to a terminator, so a result holding a zero byte,
// like the media key's, compares whole.
std::string text(const KeyTranslation& key) { return std::string(key.text.chars, key.text.chars + key.text.length); }

// A single byte 255 leads every non-character key's text in the expectations below.
const std::string kExtended(1, static_cast<char>(255));

// The kernel's numbers of the keys in the table, as a compositor sends them.
enum Key : xkb_keycode_t {
    // These are evdev codes; press adds the 8 that xkb keycodes are offset by.
    kEscape = 1, kDigit7 = 8, kBackspace = 14, kTab = 15, kQ = 16, kY = 21, kEnter = 28, kLeftCtrl = 29, kA = 30,
    kSemicolon = 39, kLeftShift = 42, kZ = 44, kX = 45, kSlash = 53, kLeftAlt = 56, kSpace = 57, kCapsLock = 58,
    kF1 = 59, kF4 = 62, kNumLock = 69, kScrollLock = 70, kKeypad8 = 72, kF12 = 88, kKeypadEnter = 96,
    kRightAlt = 100, kLeft = 105, kPageDown = 109, kDelete = 111, kLeftMeta = 125, kPlay = 164,
};

// The keyboard owns the xkb context, keymap and state through unref deleters. Keymap and state
// stay null when the layout cannot be compiled, which expectCases checks before using them.
struct Keyboard {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{nullptr, xkb_state_unref};

    explicit Keyboard(const char* layout) {
        // The evdev rules with the pc105 model and the given layout, with no variant or options.
        const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap) {
            state.reset(xkb_state_new(keymap.get()));
        }
    }

    // The modifiers held and locked, by their names, as the compositor's modifiers event
    // sets them.
    void set(std::initializer_list<const char*> held, std::initializer_list<const char*> locked) {
        const auto mask = [&](std::initializer_list<const char*> names) {
            xkb_mod_mask_t bits = 0;
            for (const char* name : names) {
                bits |= 1u << xkb_keymap_mod_get_index(keymap.get(), name);
            }
            return bits;
        };
        // Held names become the depressed mask and locked names the locked mask, with nothing
        // latched and group 0 throughout. Each call replaces the whole modifier state.
        xkb_state_update_mask(state.get(), mask(held), 0, mask(locked), 0, 0, 0);
    }

    KeyTranslation press(xkb_keycode_t key) { return translateXkbPress(state.get(), key + 8); }
};

// One press: the key, the modifiers held and locked during it, and the outcome and text expected.
struct Case {
    const char* what;
    Key key;
    std::initializer_list<const char*> held;
    std::initializer_list<const char*> locked;
    KeyOutcome outcome;
    std::string text;
};

void expectCases(const char* layout, std::initializer_list<Case> cases) {
    Keyboard keyboard(layout);
    // If the installed xkeyboard-config cannot build this layout, the layout's cases stop here
    // instead of dereferencing a null state.
    ASSERT_TRUE(keyboard.state) << "no " << layout << " keymap from xkeyboard-config";
    for (const Case& c : cases) {
        // Modifiers are set afresh before each press, so a case never inherits the previous case's
        // modifiers.
        keyboard.set(c.held, c.locked);
        const KeyTranslation key = keyboard.press(c.key);
        EXPECT_EQ(key.outcome, c.outcome) << layout << ": " << c.what;
        EXPECT_EQ(text(key), c.text) << layout << ": " << c.what;
    }
}

// The standard xkbcommon modifier names, which set looks up in the compiled keymap.
const char* const kShift = XKB_MOD_NAME_SHIFT;
const char* const kCaps = XKB_MOD_NAME_CAPS;
const char* const kCtrl = XKB_MOD_NAME_CTRL;
const char* const kAlt = XKB_MOD_NAME_ALT;
const char* const kNum = XKB_MOD_NAME_NUM;

} // namespace

// Characters and control codes are queued as text, non-character keys as 255 plus a code,
// Alt+Enter on either Enter key toggles full screen, and modifier or lock keys pressed alone are
// ignored.
TEST(WaylandKeys, CharactersFunctionKeysAndNothingOnAUsKeyboard) {
    expectCases("us", {
        {"letter", kA, {}, {}, KeyOutcome::Queue, "a"},
        {"shifted letter", kQ, {kShift}, {}, KeyOutcome::Queue, "Q"},
        {"caps lock letter", kQ, {}, {kCaps}, KeyOutcome::Queue, "Q"},
        {"shifted caps lock letter", kQ, {kShift}, {kCaps}, KeyOutcome::Queue, "q"},
        {"digit", kDigit7, {}, {}, KeyOutcome::Queue, "7"},
        {"shifted digit", kDigit7, {kShift}, {}, KeyOutcome::Queue, "&"},
        {"punctuation", kSemicolon, {}, {}, KeyOutcome::Queue, ";"},
        {"shifted punctuation", kSlash, {kShift}, {}, KeyOutcome::Queue, "?"},
        {"space", kSpace, {}, {}, KeyOutcome::Queue, " "},
        {"enter", kEnter, {}, {}, KeyOutcome::Queue, "\r"},
        {"escape", kEscape, {}, {}, KeyOutcome::Queue, "\x1b"},
        {"backspace", kBackspace, {}, {}, KeyOutcome::Queue, "\b"},
        {"tab", kTab, {}, {}, KeyOutcome::Queue, "\t"},
        {"shift+tab", kTab, {kShift}, {}, KeyOutcome::Queue, "\t"},
        {"ctrl+a", kA, {kCtrl}, {}, KeyOutcome::Queue, "\x01"},
        {"ctrl+z", kZ, {kCtrl}, {}, KeyOutcome::Queue, "\x1a"},
        {"alt+letter", kX, {kAlt}, {}, KeyOutcome::Queue, "x"},
        {"keypad digit with num lock", kKeypad8, {}, {kNum}, KeyOutcome::Queue, "8"},
        {"keypad digit without num lock", kKeypad8, {}, {}, KeyOutcome::Queue, kExtended + "H"},
        {"F1", kF1, {}, {}, KeyOutcome::Queue, kExtended + ";"},
        {"F12", kF12, {}, {}, KeyOutcome::Queue, kExtended + "\x86"},
        {"left arrow", kLeft, {}, {}, KeyOutcome::Queue, kExtended + "K"},
        {"delete", kDelete, {}, {}, KeyOutcome::Queue, kExtended + "S"},
        {"page down", kPageDown, {}, {}, KeyOutcome::Queue, kExtended + "Q"},
        {"F4", kF4, {}, {}, KeyOutcome::Queue, kExtended + ">"},
        {"alt+F4 asks to close", kF4, {kAlt}, {}, KeyOutcome::Queue, kExtended + "k"},
        {"a media key", kPlay, {}, {}, KeyOutcome::Queue, kExtended + std::string(1, '\0')},
        {"alt+enter", kEnter, {kAlt}, {}, KeyOutcome::ToggleFullScreen, ""},
        {"alt+keypad enter", kKeypadEnter, {kAlt}, {}, KeyOutcome::ToggleFullScreen, ""},
        {"left shift", kLeftShift, {}, {}, KeyOutcome::Ignore, ""},
        {"ctrl", kLeftCtrl, {}, {}, KeyOutcome::Ignore, ""},
        {"alt", kLeftAlt, {}, {}, KeyOutcome::Ignore, ""},
        {"right alt", kRightAlt, {}, {}, KeyOutcome::Ignore, ""},
        {"super", kLeftMeta, {}, {}, KeyOutcome::Ignore, ""},
        {"caps lock", kCapsLock, {}, {}, KeyOutcome::Ignore, ""},
        {"num lock", kNumLock, {}, {}, KeyOutcome::Ignore, ""},
        {"scroll lock", kScrollLock, {}, {}, KeyOutcome::Ignore, ""},
    });
}

// Another layout types its own characters on the same keys, one beyond ASCII among them.
TEST(WaylandKeys, AGermanKeyboardTypesItsOwnCharacters) {
    // The same physical keys give layout-specific text, including a single byte above 127, and
    // Right Alt alone (AltGr here) is ignored like any other modifier.
    expectCases("de", {
        {"the key that types y in the US", kY, {}, {}, KeyOutcome::Queue, "z"},
        {"the key that types z in the US", kZ, {}, {}, KeyOutcome::Queue, "y"},
        {"the key that types ; in the US", kSemicolon, {}, {}, KeyOutcome::Queue, "\xf6"},
        {"shifted digit", kDigit7, {kShift}, {}, KeyOutcome::Queue, "/"},
        {"AltGr alone", kRightAlt, {}, {}, KeyOutcome::Ignore, ""},
    });
}
