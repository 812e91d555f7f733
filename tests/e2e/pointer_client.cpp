// A client of the display alone, for what disctrail never asks of it: a 640x480 window
// whose pointer is moved to a quarter of the page's width and height and left visible
// (not its middle, where a new X server's pointer already is). Any key ends it with
// status 0.
#include "platform/display.h"

int main() {
    openDisplay(kScreenWidth, kScreenHeight, 8, 1, false, 0);
    hidePointer(kScreenWidth / 4, kScreenHeight / 4, 1);
    while (pollKey().empty()) {
        pauseMs(1);
    }
    closeDisplay();
}
