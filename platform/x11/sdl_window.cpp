// The window system on X (platform/sdl/window_system.h): what full screen in front does
// to the monitor, and what a window manager would do for the window where none runs.
//
//  [X] Full screen: a desktop-sized window; the monitor under it alone switched to
//      640x480 while the picture is in front, under the guardian's lease, and given back
//      whenever the user is elsewhere and at the end (monitor_mode.h).
//  [X] The picture through an 8-bit screen's colormap, else the window's own surface in
//      shared memory, else a texture (30 bits).
//  [X] With no window manager: the window painted black, placed over its monitor or
//      centred, raised and given the focus, as a manager would.
//  [X] A window manager's frame that goes while SDL asks about it is no fault
//      (errors.h's excuseGoneFramesAround); every other X error ends the run.
//  [ ] The pointer's moves and the keys: SDL's.
#include "platform/x11/sdl_window.h"

#include <SDL2/SDL_syswm.h>

#include <initializer_list>

#include "platform/display.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/window.h"
#include "platform/x11/errors.h"
#include "platform/x11/mode_guardian.h"
#include "platform/x11/window_manager.h"
#include "platform/x11/window_system.h"

XScreenWindow gXScreen;

namespace {

// SDL's X connection and the window's X window, where the window is on X.
bool learnX11Window(ScreenWindow& screen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(screen.window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    gXScreen.x11 = info.info.x11.display;
    gXScreen.x11Window = info.info.x11.window;
    excuseGoneFramesAround(gXScreen.x11Window);
    return true;
}

// With no window manager nobody places the window, so the program does, as a manager
// would: over its whole monitor in full screen, that monitor's switched area while it is
// switched, and centred at 640x480 otherwise; raised only when it comes to the front.
void placeUnmanagedWindow(ScreenWindow& screen, bool raise) {
    SDL_Rect bounds;
    if (!gXScreen.unmanaged || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen.window), &bounds) != 0) {
        return;
    }
    MonitorArea area{bounds.x, bounds.y, bounds.w, bounds.h};
    if (screen.fullScreen && gXScreen.monitorSwitched) {
        area = gXScreen.monitor.area;
    } else if (!screen.fullScreen) {
        area = MonitorArea{bounds.x + (bounds.w - kScreenWidth) / 2, bounds.y + (bounds.h - kScreenHeight) / 2,
                           kScreenWidth, kScreenHeight};
    }
    placeWindow(gXScreen.x11, gXScreen.x11Window, area, raise);
}

// Full screen is a desktop-sized window; the monitor's mode is switched by the program
// itself (followMonitorMode), on that monitor alone.
Uint32 fullScreenFlag(int) { return SDL_WINDOW_FULLSCREEN_DESKTOP; }

void learnWindow(ScreenWindow& screen) {
    if (learnX11Window(screen)) {
        gXScreen.unmanaged = !windowManagerRuns(gXScreen.x11);
    }
}

// An 8-bit screen's colormap, or else the window's own surface, its pixels in shared
// memory; a texture where SDL offers no surface of the window's own (30 bits).
const Presenter* choosePresenter(SDL_Window* window) {
    for (const Presenter* presenter : {&kColormapPresenter, &kSurfacePresenter}) {
        if (presenter->suits(window)) {
            return presenter;
        }
    }
    return &kTexturePresenter;
}

void placeNewWindow(ScreenWindow& screen) {
    // Again: a GL renderer makes SDL create the X window anew.
    if (learnX11Window(screen)) {
        paintWindowBlack(gXScreen.x11, gXScreen.x11Window);
        placeUnmanagedWindow(screen, true);
        // As a manager gives a new window the focus: with none, it would stay on the
        // desktop, and the picture would count as switched away from.
        if (gXScreen.unmanaged) {
            SDL_SetWindowInputFocus(screen.window);
        }
    }
}

void fullScreenSwitched(ScreenWindow& screen) { placeUnmanagedWindow(screen, true); }

// The monitor at 640x480 while the picture is full screen and in front, and at its own
// mode whenever the user is elsewhere. In front means holding the keyboard focus as the X
// server reports it: a window manager may withhold the focus from a new window, and a
// monitor switched for a window the user is not at would stay so until they come to it.
// A switch is tried once each time the picture comes to the front, and again on the
// monitor the window has moved to; a refusal leaves the picture scaled on the monitor as
// it is.
void followMonitorMode(ScreenWindow& screen) {
    if (gXScreen.x11 == nullptr) {
        return;
    }
    const bool wanted = screen.fullScreen && screen.focusReported && !switchedAway(screen);
    // A move, or a change of size, may have taken the window to another monitor; a monitor
    // whose mode changed under it is still the same one.
    bool elsewhere = false;
    if (screen.moved) {
        screen.moved = false;
        int x = 0, y = 0;
        elsewhere = gXScreen.monitorWanted && windowCentre(gXScreen.x11, gXScreen.x11Window, x, y) &&
                    monitorAt(gXScreen.x11, x, y) != gXScreen.monitor.crtc;
    }
    if (wanted == gXScreen.monitorWanted && !elsewhere) {
        return;
    }
    if (gXScreen.monitorSwitched) {
        giveMonitorBack(gXScreen.x11, gXScreen.switchedUnder);
        gXScreen.monitorSwitched = false;
    }
    gXScreen.monitorWanted = wanted;
    if (wanted) {
        // Only under the guardian's lease, while the guardian stands: a monitor switched
        // otherwise would stay at 640x480 should the run die.
        const Lease lease = modeGuardianLease();
        int x = 0, y = 0;
        gXScreen.monitorSwitched = lease.window != None && windowCentre(gXScreen.x11, gXScreen.x11Window, x, y) &&
                                   switchMonitor(gXScreen.x11, lease, x, y, gXScreen.monitor);
        gXScreen.switchedUnder = lease;
    }
    placeUnmanagedWindow(screen, wanted);
    screen.redrawAll = true;
    screen.clearBorders = true;
}

void windowClosing(ScreenWindow&) {
    if (gXScreen.monitorSwitched) {
        giveMonitorBack(gXScreen.x11, gXScreen.switchedUnder);
    }
    gXScreen.monitorSwitched = false;
    gXScreen.monitorWanted = false;
}

// An X error of the last requests is named first, while SDL's connection, which naming
// it takes, is still open.
void videoClosing() {
    if (gXScreen.x11 != nullptr) {
        XSync(gXScreen.x11, False);
        endOnXFault();
        xDisplayClosing(gXScreen.x11);
    }
    excuseGoneFramesAround(None);
    gXScreen = XScreenWindow{};
}

} // namespace

const WindowSystem kX11WindowSystem = {
    fullScreenFlag,     learnWindow,   choosePresenter, placeNewWindow,
    fullScreenSwitched, followMonitorMode, windowClosing, videoClosing,
};
