#include "platform/linux_desktop/session_bus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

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

} // namespace

// SDL connects to the session bus as it starts (for a screensaver to inhibit and an input
// method to ask), and so does libdecor's plugin on Wayland (for the desktop's settings).
// Where no session bus is known, as in a bare X session (startx with a plain window
// manager, a kiosk) or a compositor started on its own, libdbus would start one of its
// own through X:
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

