// SDL's video on a Linux desktop: only real displays, X before Wayland; what SDL must be
// told of the X server before it starts; and, where none answers, what the environment
// pointed at. Part of the window system's interface (platform/sdl/window_system.h).
//
// Left to itself, SDL 2.26 falls back to drivers that show nothing when no X or Wayland
// server answers, and a run nobody can see cannot be ended either; so only real displays
// are tried, and where none answers the line names what the environment pointed at.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/sdl/window_system.h"
#include "platform/x11/colormap.h"
#include "platform/x11/errors.h"
#include "platform/x11/loaded_sdl.h"
#include "platform/x11/monitor_mode.h"

namespace {

// An empty DISPLAY or WAYLAND_DISPLAY names no server; dropped from the environment, so
// that neither SDL nor libwayland goes looking for a server by an empty name. Called
// before any other thread exists, since nothing may change the environment while
// another thread may read it.
void forgetEmptyDisplayNames() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] == 0) {
            unsetenv(name);
        }
    }
}

// Whether a Wayland compositor can be reached by name: libwayland looks for a relative
// name in XDG_RUNTIME_DIR, and where that is unset it only complains on standard error.
bool waylandNamed() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return name != nullptr && (name[0] == '/' || (runtime != nullptr && runtime[0] != 0));
}

// Unless the user chose drivers, only real displays are tried; Wayland only where a
// compositor is named. X comes first: where Xwayland serves a Wayland desktop, SDL draws
// without GL there.
void chooseRealDrivers() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandNamed() ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

// What SDL must be told of the X server before it starts, learned on a connection of the
// program's own, closed again: where it lacks RandR, not to use it, or SDL prints Xlib's
// complaint; where its screen is 8-bit PseudoColor, to make the window on that visual
// rather than on an 8-bit DirectColor one, on which SDL has no surface to offer. SDL 3
// draws on no 8-bit screen at all, and crashes as it gives up on one, so there it is not
// asked. False, with the reason, in that case.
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

} // namespace

void prepareWindowSystem() {
    // Before SDL opens its connection: SDL chains its own handler to the one it finds.
    handleXErrors();
    forgetEmptyDisplayNames();
}

bool prepareVideo(char* failure, std::size_t failureSize) {
    chooseRealDrivers();
    return prepareSdlForX(failure, failureSize);
}

// SDL's words on X and Wayland are its own, with nothing left over from another call.
const char* sdlFailure() { return SDL_GetError(); }

void describeNoDisplay(char* failure, std::size_t failureSize) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    char named[160];
    if (wayland != nullptr && !waylandNamed()) {
        std::snprintf(named, sizeof named, "WAYLAND_DISPLAY is \"%s\" but XDG_RUNTIME_DIR is not set", wayland);
    } else {
        std::snprintf(named, sizeof named, "WAYLAND_DISPLAY is %s%s%s", wayland == nullptr ? "not set" : "\"",
                      wayland == nullptr ? "" : wayland, wayland == nullptr ? "" : "\"");
    }
    std::snprintf(failure, failureSize, "no display server answered (DISPLAY is %s%s%s; %s)",
                  x11 == nullptr ? "not set" : "\"", x11 == nullptr ? "" : x11, x11 == nullptr ? "" : "\"", named);
}
