#include "platform/web/dom_key.h"

#include <cstdint>
#include <cstring>

#include "platform/core/key_text.h"

namespace {

DomKeyTranslation queued(KeyText text) { return DomKeyTranslation{DomKeyOutcome::Queue, text}; }

// The names the DOM gives keys that change others or lock, and mean nothing alone. "OS"
// is older Firefox's name for the Windows or Command key.
constexpr const char* kAloneMeansNothing[] = {
    "Shift", "Control", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
    "Symbol", "SymbolLock", "CapsLock", "NumLock", "ScrollLock",
};

// Function, cursor and editing keys by the DOM's names. "Clear" is the keypad's 5 with
// Num Lock off.
struct NamedKey {
    const char* name;
    ScanCode code;
};
constexpr NamedKey kNamedKeys[] = {
    {"F1", ScanCode::F1},         {"F2", ScanCode::F2},         {"F3", ScanCode::F3},
    {"F4", ScanCode::F4},         {"F5", ScanCode::F5},         {"F6", ScanCode::F6},
    {"F7", ScanCode::F7},         {"F8", ScanCode::F8},         {"F9", ScanCode::F9},
    {"F10", ScanCode::F10},       {"F11", ScanCode::F11},       {"F12", ScanCode::F12},
    {"Home", ScanCode::Home},     {"ArrowUp", ScanCode::Up},    {"PageUp", ScanCode::PageUp},
    {"ArrowLeft", ScanCode::Left}, {"Clear", ScanCode::KeypadCentre}, {"ArrowRight", ScanCode::Right},
    {"End", ScanCode::End},       {"ArrowDown", ScanCode::Down}, {"PageDown", ScanCode::PageDown},
    {"Insert", ScanCode::Insert}, {"Delete", ScanCode::Delete},
};

// The one code point of `text` in UTF-8, or -1 where it holds more or none.
std::int32_t onlyCodePoint(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::int32_t length = 0;
    std::int32_t value = 0;
    if (bytes[0] < 0x80) {
        length = 1, value = bytes[0];
    } else if ((bytes[0] & 0xE0) == 0xC0) {
        length = 2, value = bytes[0] & 0x1F;
    } else if ((bytes[0] & 0xF0) == 0xE0) {
        length = 3, value = bytes[0] & 0x0F;
    } else if ((bytes[0] & 0xF8) == 0xF0) {
        length = 4, value = bytes[0] & 0x07;
    } else {
        return -1;
    }
    for (std::int32_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return -1;
        }
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    return bytes[0] != 0 && bytes[length] == 0 ? value : -1;
}

} // namespace

DomKeyTranslation translateDomKey(const char* key, DomModifiers modifiers, bool repeat) {
    if (std::strcmp(key, "Alt") == 0) {
        return DomKeyTranslation{DomKeyOutcome::KeepFromBrowser, kNoKeyText};
    }
    for (const char* name : kAloneMeansNothing) {
        if (std::strcmp(key, name) == 0) {
            return DomKeyTranslation{DomKeyOutcome::Ignore, kNoKeyText};
        }
    }
    if (std::strcmp(key, "Escape") == 0) {
        // As on the desktop. In full screen it reaches the page only where the browser lets
        // the page have it (Chromium's keyboard lock, which index.html asks for); elsewhere
        // the browser takes it to leave full screen, and that ends the run
        // (screen_element.h).
        return queued(characterKey(kEscapeCharacter));
    }
    if (std::strcmp(key, "Enter") == 0) {
        switch (pressOfEnter(modifiers.alt, repeat)) {
        case EnterPress::Character: return queued(characterKey(kEnterCharacter));
        case EnterPress::SwitchFullScreen: return DomKeyTranslation{DomKeyOutcome::SwitchFullScreen, kNoKeyText};
        case EnterPress::Nothing: break;
        }
        return DomKeyTranslation{DomKeyOutcome::Ignore, kNoKeyText};
    }
    if (std::strcmp(key, "Backspace") == 0) {
        return queued(characterKey(kBackspaceCharacter));
    }
    if (std::strcmp(key, "Tab") == 0) {
        return queued(characterKey(kTabCharacter));
    }
    for (const NamedKey& named : kNamedKeys) {
        if (std::strcmp(key, named.name) == 0) {
            return queued(scanCodeKey(named.code));
        }
    }
    // The DOM gives a key that types a character as that character, already shifted and
    // in the page's keyboard layout.
    const std::int32_t character = onlyCodePoint(key);
    if (character >= 0) {
        const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
        const auto typed = static_cast<std::uint32_t>(character);
        return queued(letter && modifiers.ctrl ? controlLetterKey(typed) : characterKey(typed));
    }
    // Any other key (media, system, a dead key, one the browser cannot name) still ends
    // the run.
    return queued(scanCodeKey(ScanCode::Other));
}
