// One monitor at 640x480 through RandR, and the record that gives it its mode back.
//
// Full screen is a desktop-sized window on the monitor that holds it. Where that monitor
// offers 640x480, its CRTC alone is switched to that mode, in place: no other monitor
// moves and the X screen keeps its size. In the same server grab as the switch, the
// monitor's mode is recorded on the root window under a lease: a window of the guardian
// process that gives it back should the program die (mode_guardian.cpp). While a record
// stands under a live lease, no other run switches, so no run ever takes a switched mode
// for the desktop's; a record whose lease has gone (its run and its guardian both killed)
// is restored by the next run that looks.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// Part of the X screen, in root coordinates.
struct MonitorArea {
    int x, y, width, height;
};

// Whether a mode of that size shows exactly the screen's 640x480 on a monitor turned by
// `rotation`: turned a quarter, a mode shows its height across, so there a 480x640 mode
// does. Only such a mode is switched to; elsewhere the picture is scaled on the monitor's
// own mode.
bool showsScreenExactly(unsigned modeWidth, unsigned modeHeight, Rotation rotation);

// A new lease for `display`'s connection: a window that lives as long as the connection
// and carries the lease's mark, which no other window does, so that no window can be
// taken for a lease that is not one. None where the server refuses.
Window makeLease(Display* display);

// Whether the server has RandR 1.2 or later, asked without Xlib's complaint where it has
// none.
bool hasRandr(Display* display);

// The same of the X server DISPLAY names, on a connection of its own closed again; false
// where none answers.
bool displayHasRandr();

// Switches the monitor that shows root position (x, y) to a mode that shows 640x480,
// recording its mode under `lease`, and sets `area` to the monitor's area then. False,
// with the monitor unchanged, where RandR, the monitor or such a mode is missing, another
// run holds a switch, or the server refuses; `area` then means nothing.
//
// A record found there first is dealt with: one under another live lease means another
// run holds the switch; one that does not decode is deleted; one whose lease has gone (or
// never was one) is put back where the monitor still shows what that run set, and
// otherwise only deleted. Where such a put-back fails, the record stays and nothing is
// switched.
bool switchMonitor(Display* display, Window lease, int x, int y, MonitorArea& area);

// Gives the monitor recorded under `lease` its mode back, or its preferred mode where the
// recorded one is gone, and removes the record. False where no record of `lease` stands,
// or the server refused the mode: the record then stays, for the guardian or the next
// run. `area` is the monitor's area after, where the mode put back is known.
bool restoreMonitor(Display* display, Window lease, MonitorArea& area);
