// One monitor at 640x480 through RandR, and its own mode given back.
//
// Full screen is a desktop-sized window on the monitor that holds it. Where that monitor
// offers 640x480, its CRTC alone is switched to that mode, in place: no other monitor
// moves and the X screen keeps its size. In the same server grab as the switch, the
// monitor's mode is recorded on the root window under the guardian's lease
// (desktop_record.h; mode_guardian.h says how it comes back however the run ends).
// Whoever gives a monitor back, the run itself, its guardian or a later run finding a
// dead run's record, does so only where the monitor still shows what the run set: a mode
// the user or the desktop has set since is theirs, and is left as it is.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/mode_record.h"

// Part of the X screen, in root coordinates.
struct MonitorArea {
    int x, y, width, height;
};

// A monitor as a switch found it: the CRTC that shows it, 0 where none does, and its area.
struct MonitorShown {
    RRCrtc crtc;
    MonitorArea area;
};

// Whether a mode of that size shows exactly the screen's 640x480 on a monitor turned by
// `rotation`: turned a quarter, a mode shows its height across, so there a 480x640 mode
// does. Only such a mode is switched to; elsewhere the picture is scaled on the monitor's
// own mode.
bool showsScreenExactly(unsigned modeWidth, unsigned modeHeight, Rotation rotation);

// Whether the server has RandR 1.2 or later, asked without Xlib's complaint where it has
// none.
bool hasRandr(Display* display);

// The same of the X server DISPLAY names, on a connection of its own closed again; false
// where none answers.
bool displayHasRandr();

// The CRTC that shows root position (x, y); 0 where none does, RandR is missing, or the
// server refused the requests about it (its monitor gone meanwhile). A refusal about
// another monitor leaves it found.
RRCrtc monitorAt(Display* display, int x, int y);

// Switches the monitor that shows root position (x, y) to a mode that shows 640x480,
// recording its mode under `lease`, and sets `monitor` to that monitor, its area as
// switched. False, with the monitor unchanged, where RandR, the monitor or such a mode is
// missing, another run holds a switch, or the server refuses; `monitor` is then the
// monitor as it is, where one was found, and otherwise no CRTC and the point alone.
//
// A record found there first is dealt with: one whose lease stands means another run
// holds the switch; one that does not decode is deleted; any other is stale (its run and
// guardian have gone, or it is this run's own, never given back), and its monitor gets
// its mode back where it still shows what that run set, and otherwise the record is only
// deleted. Where such a put-back fails, the record stays and nothing is switched.
bool switchMonitor(Display* display, const Lease& lease, int x, int y, MonitorShown& monitor);

// Gives back the monitor recorded under `lease`: its recorded mode, or its preferred mode
// where that is gone, but only where it still shows what the switch set; otherwise the
// user or the desktop has set it since, and it is left so. The record goes either way.
// False where no record of `lease` stands, or the server refused the mode: the record
// then stays, for the guardian or the next run.
bool giveMonitorBack(Display* display, const Lease& lease);
