#include "platform/web/dom_key.h"

#include <cstdint>
#include <cstring>

namespace {

DomKeyTranslation one(std::uint32_t character) {
    return DomKeyTranslation{DomKeyOutcome::Queue, KeyText{{static_cast<char>(character), 0}, 1}};
}

DomKeyTranslation extended(int code) {
    return DomKeyTranslation{DomKeyOutcome::Queue, KeyText{{static_cast<char>(255), static_cast<char>(code)}, 2}};
}

constexpr KeyText kNoText{{0, 0}, 0};

// The names the DOM gives keys that change others or lock, and mean nothing alone. "OS"
// is older Firefox's name for the Windows or Command key.
constexpr const char* kAloneMeansNothing[] = {
    "Shift", "Control", "AltGraph", "Meta", "OS", "Super", "Hyper", "Fn", "FnLock",
    "Symbol", "SymbolLock", "CapsLock", "NumLock", "ScrollLock",
};

// Function, cursor and editing keys by the DOM's names, with the scan codes the desktop's
// key map gives them. "Clear" is the keypad's 5 with Num Lock off.
struct NamedKey {
    const char* name;
    int code;
};
constexpr NamedKey kNamedKeys[] = {
    {"F1", 59},       {"F2", 60},         {"F3", 61},       {"F4", 62},      {"F5", 63},
    {"F6", 64},       {"F7", 65},         {"F8", 66},       {"F9", 67},      {"F10", 68},
    {"F11", 133},     {"F12", 134},       {"Home", 71},     {"ArrowUp", 72}, {"PageUp", 73},
    {"ArrowLeft", 75}, {"Clear", 76},     {"ArrowRight", 77}, {"End", 79},   {"ArrowDown", 80},
    {"PageDown", 81}, {"Insert", 82},     {"Delete", 83},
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
        return DomKeyTranslation{DomKeyOutcome::KeepFromBrowser, kNoText};
    }
    for (const char* name : kAloneMeansNothing) {
        if (std::strcmp(key, name) == 0) {
            return DomKeyTranslation{DomKeyOutcome::Ignore, kNoText};
        }
    }
    if (std::strcmp(key, "Escape") == 0) {
        return DomKeyTranslation{DomKeyOutcome::BrowserFullScreen, kNoText};
    }
    if (std::strcmp(key, "Enter") == 0) {
        // Held, Alt+Enter would switch on every repeat; the desktop switches once.
        if (modifiers.alt) {
            return DomKeyTranslation{repeat ? DomKeyOutcome::Ignore : DomKeyOutcome::SwitchFullScreen, kNoText};
        }
        return one(13);
    }
    if (std::strcmp(key, "Backspace") == 0) {
        return one(8);
    }
    if (std::strcmp(key, "Tab") == 0) {
        return one(9);
    }
    for (const NamedKey& named : kNamedKeys) {
        if (std::strcmp(key, named.name) == 0) {
            return extended(named.code);
        }
    }
    // The DOM gives a key that types a character as that character, already shifted and
    // in the page's keyboard layout.
    const std::int32_t character = onlyCodePoint(key);
    if (character >= 0) {
        const bool letter = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
        if (letter && modifiers.ctrl) {
            return one(static_cast<std::uint32_t>((character | 0x20) - 'a' + 1));
        }
        return one(character <= 255 ? static_cast<std::uint32_t>(character) : '?');
    }
    // Any other key (media, system, a dead key, one the browser cannot name) still ends
    // the run.
    return extended(0);
}
