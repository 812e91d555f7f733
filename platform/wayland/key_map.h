// What a key press on a Wayland compositor means to the program (platform/core/key_text.h),
// from xkbcommon's key symbol for it and the character it types under the keyboard's layout,
// Shift, Caps Lock and Ctrl, as xkbcommon works them out: so a key types on every layout
// what it types there, and Ctrl and a letter gives its control character, as on X.
#pragma once

#include <xkbcommon/xkbcommon.h>

#include <cstdint>

#include "platform/core/key_queue.h"
#include "platform/core/key_text.h"

// `character` is the key's UTF-32 character, 0 for none; `alt`, whether Alt is held.
// Wayland sends no repeats of a held key, so a press is always the first.
KeyTranslation translateXkbKey(xkb_keysym_t symbol, std::uint32_t character, bool alt);

// The press of key `code` (xkbcommon's, the kernel's plus 8) under the keyboard's `state`.
KeyTranslation translateXkbPress(xkb_state* state, xkb_keycode_t code);
