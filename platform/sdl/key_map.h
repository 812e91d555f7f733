// What a key press on the desktop means to the program, from SDL's key code: its text
// (platform/core/key_text.h), nothing for modifiers and lock keys, or the display's own
// switch between full screen and a window.
#pragma once

#include <SDL2/SDL_keycode.h>

#include <cstdint>

#include "platform/core/key_queue.h"
#include "platform/core/key_text.h"

KeyTranslation translateKey(SDL_Keycode key, std::uint16_t modifiers, bool repeat);
