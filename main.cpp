// disctrail: what the process sets up around the demonstration, in order. The display
// itself, and everything it takes, the demonstration's driver opens and closes.
#include "demo/driver.h"
#include "platform/process/close_signals.h"
#include "platform/process/standard_streams.h"
#include "platform/x11/mode_guardian.h"

int main() {
    // Before anything opens a descriptor: where a launcher closed standard input, output or
    // error, the next descriptor opened would take its number.
    openStandardStreams();
    // Then, so that a request to close made while the program starts is kept.
    watchCloseSignals();
    // Before any thread or X connection: gives a switched monitor back however the run
    // ends. It needs no taking down: it leaves when this process does.
    startModeGuardian();
    // Opens the display, runs frames until a key, closes the display and exits with
    // status 0.
    runDemo();
}
