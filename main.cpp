// disctrail: the process's life cycle in order. What the system needs set up first, the
// system's own start does; the display itself, and everything it takes, the
// demonstration's driver opens and closes.
#include "demo/driver.h"
#include "platform/process/process_start.h"

int main() {
    startProcess();
    // Opens the display, runs frames until a key, closes the display and exits with
    // status 0.
    runDemo();
}
