// SDL's video on a Linux desktop, the system's own part of the display's window system
// (platform/sdl/window_system.h): only real displays, X before Wayland; what SDL must be
// told before it starts; where none answers, what the environment pointed at; and, once
// SDL has taken a driver, the window system that serves it.
//
// Left to itself, SDL 2.26 falls back to drivers that show nothing when no X or Wayland
// server answers, and a run nobody can see cannot be ended either; so only real displays
// are tried, and where none answers the line names what the environment pointed at.
#include <SDL2/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// Whether the user's session bus is known: named in DBUS_SESSION_BUS_ADDRESS, or listening
// at XDG_RUNTIME_DIR/bus, where libdbus looks first, as a socket of the user's own.
bool sessionBusKnown() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == 0) {
        return false;
    }
    char path[4096];
    struct stat found;
    return std::snprintf(path, sizeof path, "%s/bus", runtime) < static_cast<int>(sizeof path) &&
           stat(path, &found) == 0 && S_ISSOCK(found.st_mode) && found.st_uid == geteuid();
}

// SDL connects to the session bus as it starts (for a screensaver to inhibit and an input
// method to ask). Where no session bus is known, as in a bare X session (startx with a
// plain window manager, a kiosk), libdbus would start one of its own through X:
// dbus-launch and a dbus-daemon that outlive the run, keep connections to the X server and
// leave a socket in /tmp, a new pair each run, and the picture waits for them, for a bus
// that offers the program nothing. libdbus launches one only for the address it falls back
// to, "autolaunch:"; any other address stops it, and "disabled:", naming no transport,
// fails at once without a try. The bus of a desktop session is used as before.
void keepDBusFromLaunchingABus() {
    if (!sessionBusKnown()) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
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

} // namespace

void prepareWindowSystem() {
    // Before SDL opens its connection: SDL chains its own handler to the one it finds.
    handleXErrors();
    forgetEmptyDisplayNames();
    keepDBusFromLaunchingABus();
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
