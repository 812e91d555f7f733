// Who shows the desktop's shared screen: a refresh thread of its own, which opens the
// window, reports in gShared whether it did (started, screen.open, failure), then in cycles
// takes in the window's events and brings the screen up to date with gShared until
// gShared.stop, and closes the window again.
//
// A system lists the refreshers its desktops may have (desktopRefreshers), and openDisplay
// starts the first that answers: on Linux the Wayland compositor's own
// (platform/wayland/), where one is named and answers, and otherwise SDL's
// (platform/sdl/refresh_thread.h), as on Windows.
#pragma once

#include <cstddef>

enum class RefresherStart {
    Started,
    NotHere, // its display server does not answer: the next refresher is tried
    Failed,  // no refresh thread could be started; the reason is given
};

struct Refresher {
    // On the program's thread, while no refresh thread exists: starts the refresh thread,
    // full screen where asked.
    RefresherStart (*start)(bool fullScreen, char* failure, std::size_t failureSize);
    // Once gShared.stop is set, or the thread has reported that it could not open: waits
    // for the thread to end, then frees what the refresher kept for the run.
    void (*finish)();
};

// This system's refreshers, in the order they are tried, ending with a null pointer; the
// last one never says NotHere.
const Refresher* const* desktopRefreshers();
