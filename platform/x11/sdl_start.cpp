// What SDL must be told of the X server before its video starts (window_system.h).
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include "platform/x11/colormap.h"
#include "platform/x11/errors.h"
#include "platform/x11/loaded_sdl.h"
#include "platform/x11/monitor_mode.h"
#include "platform/x11/window_system.h"

// Learned on a connection of the program's own, closed again: where the server lacks
// RandR, not to use it, or SDL prints Xlib's complaint; where its screen is 8-bit
// PseudoColor, to make the window on that visual rather than on an 8-bit DirectColor one,
// on which SDL has no surface to offer. SDL 3 draws on no 8-bit screen at all, and
// crashes as it gives up on one, so there it is not asked.
bool prepareSdlForX(char* failure, std::size_t failureSize) {
    const char* name = std::getenv("DISPLAY");
    Display* display = name != nullptr ? XOpenDisplay(name) : nullptr;
    if (display == nullptr) {
        return true;
    }
    bool usable = true;
    if (!hasRandr(display)) {
        SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
    }
    const unsigned long visual = pseudoColorVisual(display);
    if (visual != 0 && sdl3Underneath()) {
        std::snprintf(failure, failureSize,
                      "the X server on DISPLAY \"%s\" has an 8-bit PseudoColor screen, which SDL 3, under this "
                      "system's sdl2-compat, cannot draw on",
                      name);
        usable = false;
    } else if (visual != 0) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", visual);
        SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id);
    }
    closeXDisplay(display);
    return usable;
}
