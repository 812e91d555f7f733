// The Wayland compositors people run, each started as their desktops start them, in a
// private session of the test's (private_session.h) and as its user: weston, sway, KWin
// and mutter, at a scale, on one output of a size in device pixels, with Xwayland. What
// the output shows is read as a person sees it, after the compositor has composited it:
// sway's output through grim, the others' from the X server they are nested in.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"
#include "weston.h"
#include "x_client.h"
#include "x_server.h"

enum class CompositorKind {
    Weston,  // weston 10, nested in an Xvfb (its headless back end has no seat); whole scales only
    Sway,    // sway 1.7 (wlroots 0.15) on its headless back end, a virtual keyboard plugged in
    KWin,    // kwin_wayland 5.27, Plasma's, nested in an Xvfb; the one that offers wp_fractional_scale_v1
    Mutter,  // mutter 43, GNOME's, nested in an Xvfb
};
std::string describe(CompositorKind kind);

// The one output: its size in device pixels, and the desktop's scale on it.
struct OutputSetup {
    int width;
    int height;
    double scale;
};

// A key as a person presses it on the compositor's keyboard.
enum class SessionKey {
    ShiftAlone,  // Shift pressed and released alone
    Letter,      // the letter a
};

class Compositor {
public:
    // Starts the compositor and waits until a person could start a program on it: it takes
    // clients, shows its output, has a keyboard and its Xwayland's display. Throws, with
    // the end of its log, when it does not get there.
    Compositor(CompositorKind kind, const OutputSetup& output);
    // Stops the compositor and whatever it started, each by its PID.
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // The output as composited, in device pixels; empty when it cannot be read.
    Screenshot capture();
    // Presses and releases the key on the session's keyboard, as a person does: on sway a
    // virtual keyboard's, nested on the host's through XTest, with the compositor's
    // window focused there.
    void press(SessionKey key);

    // What a program started in the session finds in its environment, as a desktop sets it:
    // HOME, XDG_RUNTIME_DIR, WAYLAND_DISPLAY, DISPLAY and, where Xwayland asks for one,
    // XAUTHORITY.
    std::vector<std::string> sessionEnvironment() const;
    // The user the session runs as: empty for the test's own.
    const std::optional<RunAs>& user() const { return user_; }
    // The address of the compositor's Wayland socket, and of its Xwayland's X socket, as
    // a client's connection to each shows it (sockets.h).
    std::string waylandAddress() const { return runtimeDirectory_ + "/" + waylandSocket_; }
    std::string xwaylandAddress() const;
    // The end of the compositor's log, for failure messages.
    std::string logTail() const;

private:
    pid_t startInSession(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                         const std::string& outputPath, bool ownProcessGroup);
    void runInSession(const std::vector<std::string>& arguments);
    void startSway();
    void startNested();
    void waitForNestedWindow();
    std::string newXDisplay() const;
    void stopEverything();

    CompositorKind kind_;
    OutputSetup output_;
    std::optional<RunAs> user_;
    std::string marker_;  // "NAME=value" in the environment of every process of the session
    std::string runtimeDirectory_;
    std::string homeDirectory_;
    std::string logPath_;
    std::string waylandSocket_;
    std::string xDisplay_;  // ":N"
    std::string xauthority_;
    pid_t pid_ = -1;
    pid_t keyboardPid_ = -1;  // sway's virtual keyboard, plugged in for the session
    XServer host_;            // the X server a nested compositor shows its output on
    Weston weston_;
    DisplayHandle hostDisplay_;
    Window outputWindow_ = 0;  // the nested compositor's window on the host
};
