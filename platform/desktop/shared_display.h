// What the program's thread and the refresh thread share, under the one lock.
//
// The program's side (display.h's operations, shared_display.cpp) only writes the page,
// the palette's levels and the pointer's wish, and takes keys, each under the lock; the
// refresh thread, the refresher's that openDisplay started (refresher.h), takes what
// changed under it, and does everything slow, every call to the window system included,
// without it. So the program's thread never waits for the screen.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/core/indexed_screen.h"

struct SharedDisplay {
    IndexedScreen screen;  // open once the window is; the refresh thread takes what changed
    bool started;          // the refresh thread has finished opening, well or not
    bool stop;             // closeDisplay asks the refresh thread to end
    bool hidePointer;
    bool movePointer;      // to (pointerX, pointerY) of the page, at the next refresh
    std::int32_t pointerX;
    std::int32_t pointerY;
    char failure[256];     // why no display could be opened
};

// Guards gShared.
extern std::mutex gDisplayLock;
// Wakes the refresh thread early to close, and openDisplay when the window is up.
extern std::condition_variable gDisplaySignal;
extern SharedDisplay gShared;
