// SDL's video on a Linux desktop, the system's own part of the display's window system
// (platform/sdl/window_system.h): only real displays, X before Wayland; what SDL must be
// told before it starts; where none answers, what the environment pointed at; and, once
// SDL has taken a driver, the window system that serves it.
//
// Left to itself, SDL 2.26 falls back to drivers that show nothing when no X or Wayland
// server answers, and a run nobody can see cannot be ended either; so only real displays
// are tried, and where none answers the line names what the environment pointed at.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/linux_desktop/display_choice.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"
#include "platform/x11/errors.h"
#include "platform/x11/window_system.h"

namespace {

// The window systems of this build, each by the SDL driver it serves. Wayland has none
// yet: there SDL does all (kPlainWindowSystem).
struct ServedDriver {
    const char* driver;
    const WindowSystem* system;
};
const ServedDriver kWindowSystems[] = {{"x11", &kX11WindowSystem}};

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

// Unless the user chose drivers, only real displays are tried; Wayland only where a
// compositor is named. X comes first: where Xwayland serves a Wayland desktop, SDL draws
// without GL there.
void chooseRealDrivers() {
    if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
        return;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, waylandNamed() ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
}

} // namespace

void prepareWindowSystem() {
    // Before SDL opens its connection: SDL chains its own handler to the one it finds.
    handleXErrors();
    forgetEmptyDisplayNames();
}

bool prepareVideo(char* failure, std::size_t failureSize) {
    chooseRealDrivers();
    // X first, unless the user chose another driver: only then is there an X server to ask.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (driver != nullptr && std::strncmp(driver, "x11", 3) != 0) || prepareSdlForX(failure, failureSize);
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

// X errors are the only faults a Linux desktop records: SDL's, the program's, on any
// connection, whichever driver SDL took.
void endOnWindowSystemFault() { endOnXFault(); }

const WindowSystem& chooseWindowSystem(const char* driver) {
    for (const ServedDriver& served : kWindowSystems) {
        if (driver != nullptr && std::strcmp(driver, served.driver) == 0) {
            return *served.system;
        }
    }
    return kPlainWindowSystem;
}
