#include "platform/process/process_start.h"

#include "platform/linux/standard_streams.h"
#include "platform/linux_desktop/display_choice.h"
#include "platform/linux_desktop/session_bus.h"
#include "platform/process/close_signals.h"
#include "platform/x11/mode_guardian.h"

void startProcess() {
    // Before anything opens a descriptor: where a launcher closed standard input, output or
    // error, the next descriptor opened would take its number.
    openStandardStreams();
    // Then, so that a request to close made while the program starts is kept.
    watchCloseSignals();
    // Before any library looks for the session bus, and while no other thread exists.
    keepDBusFromLaunchingABus();
    // Before any thread or X connection: gives a switched X monitor back however the run
    // ends. It needs no taking down: it leaves when this process does. A run on a Wayland
    // compositor's own display switches no mode, and needs none.
    if (!waylandComesFirst()) {
        startModeGuardian();
    }
}
