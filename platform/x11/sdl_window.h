// The program's SDL window as X knows it, where it is on X: learned from SDL, and what
// full screen in front did to its monitor. Only the refresh thread touches it.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/monitor_mode.h"

struct XScreenWindow {
    Display* x11;            // SDL's connection, where the window is on X
    Window x11Window;
    bool unmanaged;          // an X screen with no window manager
    bool monitorWanted;      // full screen and in front: the monitor should be at 640x480
    bool monitorSwitched;    // and it is, under the guardian's lease...
    Lease switchedUnder;     // ... this one
    MonitorShown monitor;    // the monitor last switched, or tried
};

extern XScreenWindow gXScreen;
