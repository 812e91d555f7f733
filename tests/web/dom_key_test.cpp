// The browser's keys by the program's key rules: a character, function, cursor or editing
// key ends the run, Escape among them, as on the desktop; modifiers and lock keys alone do
// not; Alt+Enter switches full screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/dom_key.h"

namespace {

// One browser key event and what translateDomKey must make of it; the expected text is compared
// byte for byte, so an empty string means the translation must carry no bytes at all.
struct Case {
    const char* key;
    DomModifiers modifiers;
    DomKeyOutcome outcome;
    std::string text;
    // False by default, so most cases are a first press; true marks a held key's repeat, which
    // turns Alt+Enter into Ignore while a plain letter still queues.
    bool repeat = false;
};

// The first flag is the one that turns a into the control code \x01; the second is the one that
// makes Enter switch full screen.
const DomModifiers kNone{false, false};
const DomModifiers kCtrl{true, false};
const DomModifiers kAlt{false, true};

// Two bytes, the marker 255 and then the code, e.g. F1 gives {255, 59}; keys the rules do not map,
// an empty name, a name of several characters and bytes that are not UTF-8 all give code 0.
std::string extended(int code) { return std::string{static_cast<char>(255), static_cast<char>(code)}; }

// Ctrl with a letter gives its place in the alphabet either case (a is 1, Z is 0x1a); a single
// character past ASCII is one Latin-1 byte (é is 0xe9) or ? beyond it.
const Case kCases[] = {
    {"a", kNone, DomKeyOutcome::Queue, "a"},
    {"A", kNone, DomKeyOutcome::Queue, "A"},
    {"7", kNone, DomKeyOutcome::Queue, "7"},
    {"&", kNone, DomKeyOutcome::Queue, "&"},
    {" ", kNone, DomKeyOutcome::Queue, " "},
    {"a", kCtrl, DomKeyOutcome::Queue, "\x01"},
    {"Z", kCtrl, DomKeyOutcome::Queue, "\x1a"},
    {"a", kAlt, DomKeyOutcome::Queue, "a"},
    {"\xc3\xa9", kNone, DomKeyOutcome::Queue, "\xe9"},        // é, within Latin-1
    {"\xe2\x82\xac", kNone, DomKeyOutcome::Queue, "?"},       // €, beyond it
    {"Enter", kNone, DomKeyOutcome::Queue, "\r"},
    {"Backspace", kNone, DomKeyOutcome::Queue, "\b"},
    {"Tab", kNone, DomKeyOutcome::Queue, "\t"},
    {"F1", kNone, DomKeyOutcome::Queue, extended(59)},
    {"F10", kNone, DomKeyOutcome::Queue, extended(68)},
    {"F12", kNone, DomKeyOutcome::Queue, extended(134)},
    {"ArrowUp", kNone, DomKeyOutcome::Queue, extended(72)},
    {"ArrowLeft", kNone, DomKeyOutcome::Queue, extended(75)},
    {"Home", kNone, DomKeyOutcome::Queue, extended(71)},
    {"PageDown", kNone, DomKeyOutcome::Queue, extended(81)},
    {"Insert", kNone, DomKeyOutcome::Queue, extended(82)},
    {"Delete", kNone, DomKeyOutcome::Queue, extended(83)},
    {"Clear", kNone, DomKeyOutcome::Queue, extended(76)},
    {"AudioVolumeUp", kNone, DomKeyOutcome::Queue, extended(0)},
    {"Dead", kNone, DomKeyOutcome::Queue, extended(0)},
    {"Unidentified", kNone, DomKeyOutcome::Queue, extended(0)},
    {"", kNone, DomKeyOutcome::Queue, extended(0)},
    {"ab", kNone, DomKeyOutcome::Queue, extended(0)},
    {"\xff", kNone, DomKeyOutcome::Queue, extended(0)},          // not UTF-8
    {"Shift", kNone, DomKeyOutcome::Ignore, ""},
    {"Control", kCtrl, DomKeyOutcome::Ignore, ""},
    {"Alt", kAlt, DomKeyOutcome::KeepFromBrowser, ""},
    {"Alt", kAlt, DomKeyOutcome::KeepFromBrowser, "", true},
    {"AltGraph", kNone, DomKeyOutcome::Ignore, ""},
    {"Meta", kNone, DomKeyOutcome::Ignore, ""},
    {"OS", kNone, DomKeyOutcome::Ignore, ""},
    {"CapsLock", kNone, DomKeyOutcome::Ignore, ""},
    {"NumLock", kNone, DomKeyOutcome::Ignore, ""},
    {"ScrollLock", kNone, DomKeyOutcome::Ignore, ""},
    {"Enter", kAlt, DomKeyOutcome::SwitchFullScreen, ""},
    {"Enter", kAlt, DomKeyOutcome::Ignore, "", true},  // held: one switch, as on the desktop
    {"a", kNone, DomKeyOutcome::Queue, "a", true},
    {"Escape", kNone, DomKeyOutcome::Queue, "\x1b"},
};

TEST(TranslateDomKey, ByTheProgramsKeyRules) {
    for (const Case& c : kCases) {
        // Each call gets the repeat flag directly, so the held-key cases need no earlier press in
        // the list.
        const DomKeyTranslation got = translateDomKey(c.key, c.modifiers, c.repeat);
        EXPECT_EQ(got.outcome, c.outcome) << "key \"" << c.key << "\"";
        // Built with the translation's own length, so the zero byte of extended(0) is compared
        // too.
        EXPECT_EQ(std::string(got.text.chars, static_cast<std::size_t>(got.text.length)), c.text)
            << "key \"" << c.key << "\"";
    }
}

} // namespace
