// Weston, the reference Wayland compositor, nested in an X server of the test's: its x11
// back end shows its one output as a window on that server, where screenshots see it and
// XTest's keys reach whichever Wayland client has the focus. With Xwayland it also runs
// an X server of its own for X clients.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "child_process.h"
#include "screenshot.h"
#include "x_server.h"

struct Weston {
    pid_t pid = -1;
    std::string runtimeDirectory;  // a private XDG_RUNTIME_DIR, which holds its socket
    std::string socketName;        // what WAYLAND_DISPLAY names
    std::string logPath;
    std::string xwaylandDisplay;   // ":N" when started with Xwayland, else empty
};

// Where weston's output shows on the host's screen, and how large it is.
constexpr Rect kWestonOutput{0, 0, 1024, 768};
// The colours of weston's desktop as the tests set it up: a plain light panel along the
// output's top, a plain background.
constexpr Rgb kWestonPanel{0xc0, 0xc0, 0xc0};
constexpr Rgb kWestonBackground{0x40, 0x60, 0x80};

// Starts weston on `host` (whose screen must be larger than its output) with the pixman
// renderer and no configuration of anyone's, with Xwayland when asked, and waits until it
// takes clients and shows its desktop, panel and background drawn. Its one output shows at kWestonOutput's place, of kWestonOutput's size
// unless another is given, in device pixels, at a whole `scale`; as `runAs` where given.
// Throws with its log when it does not start.
Weston startWeston(const XServer& host, bool xwayland, int outputWidth = kWestonOutput.width,
                   int outputHeight = kWestonOutput.height, int scale = 1,
                   const std::optional<RunAs>& runAs = std::nullopt);
void stopWeston(Weston& weston);

// A click of the first button at (x, y) on weston's output, as a person makes it. Weston's
// x11 back end moves its own pointer by how far the host's pointer moves, and takes the host
// pointer's place as its own only where the pointer enters the output's window; a pointer
// that starts inside that window (a new Xvfb's starts in the middle of its screen) is
// somewhere else on weston than on the host. So the pointer comes in from outside the output
// straight to (x, y), and the button is pressed only once `seenThere` holds: weston, or the
// client under the pointer, shows the pointer there. False, with no click, when it never does.
bool clickOnWeston(Display* host, int x, int y, const std::function<bool()>& seenThere);

// Whether weston's output, read back from `host`, shows a full-screen picture: its
// panel and background covered, the corners black as the picture's borders, and
// something drawn.
bool westonShowsFullScreenPicture(Display* host, int outputWidth = kWestonOutput.width,
                                  int outputHeight = kWestonOutput.height);
