#include "platform/sdl/window.h"

#include <SDL2/SDL_syswm.h>

#include <cstdio>

#include "platform/core/page_convert.h"
#include "platform/process/program_name.h"
#include "platform/sdl/presenter.h"
#include "platform/x11/mode_guardian.h"
#include "platform/x11/window_manager.h"

namespace {

// SDL's X connection and the window's X window, where the window is on X.
bool learnX11Window(ScreenWindow& screen) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(screen.window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    screen.x11 = info.info.x11.display;
    screen.x11Window = info.info.x11.window;
    return true;
}

// With no window manager nobody places the window, so the program does, as a manager
// would: over its whole monitor in full screen, that monitor's switched area while it is
// switched, and centred at 640x480 otherwise; raised only when it comes to the front.
void placeUnmanagedWindow(ScreenWindow& screen, bool raise) {
    SDL_Rect bounds;
    if (!screen.unmanaged || SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(screen.window), &bounds) != 0) {
        return;
    }
    MonitorArea area{bounds.x, bounds.y, bounds.w, bounds.h};
    if (screen.fullScreen && screen.monitorSwitched) {
        area = screen.monitor;
    } else if (!screen.fullScreen) {
        area = MonitorArea{bounds.x + (bounds.w - kScreenWidth) / 2, bounds.y + (bounds.h - kScreenHeight) / 2,
                           kScreenWidth, kScreenHeight};
    }
    placeWindow(screen.x11, screen.x11Window, area, raise);
}

} // namespace

bool openWindow(ScreenWindow& screen, bool fullScreen, char* failure, std::size_t failureSize) {
    if (fullScreen) {
        screen.window = SDL_CreateWindow(programName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                         kScreenHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (screen.window == nullptr) {
        screen.window =
            SDL_CreateWindow(programName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight, 0);
    }
    if (screen.window == nullptr) {
        std::snprintf(failure, failureSize, "%s", SDL_GetError());
        return false;
    }
    screen.fullScreen = (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (learnX11Window(screen)) {
        screen.unmanaged = !windowManagerRuns(screen.x11);
    }
    for (const Presenter* presenter : kPresenters) {
        if (presenter->suits(screen.window)) {
            screen.presenter = presenter;
            break;
        }
    }
    if (!screen.presenter->open(screen, failure, failureSize)) {
        return false;
    }
    // Again: a GL renderer makes SDL create the X window anew.
    if (learnX11Window(screen)) {
        paintWindowBlack(screen.x11, screen.x11Window);
        placeUnmanagedWindow(screen, true);
        // As a manager gives a new window the focus: with none, it would stay on the
        // desktop, and the picture would count as switched away from.
        if (screen.unmanaged) {
            SDL_SetWindowInputFocus(screen.window);
        }
    }
    // A new window counts as in front until it hears otherwise: a Wayland compositor gives
    // the focus only once the first picture has arrived.
    screen.focused = true;
    screen.redrawAll = true;
    screen.clearBorders = true;
    return true;
}

void closeWindow(ScreenWindow& screen) {
    if (screen.monitorSwitched) {
        restoreMonitor(screen.x11, modeGuardianLease(), screen.monitor);
    }
    if (screen.presenter != nullptr) {
        screen.presenter->close(screen);
    }
    SDL_DestroyWindow(screen.window);
    screen = ScreenWindow{};
}

void toggleFullScreen(ScreenWindow& screen) {
    const Uint32 wanted = screen.fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(screen.window, wanted) == 0) {
        screen.fullScreen = !screen.fullScreen;
        if (!screen.fullScreen) {
            SDL_SetWindowPosition(screen.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        placeUnmanagedWindow(screen, true);
    }
    screen.redrawAll = true;
    screen.clearBorders = true;
}

void movePointerTo(ScreenWindow& screen, std::int32_t x, std::int32_t y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(screen.window, &width, &height);
    const Placement at = placePicture(width, height);
    SDL_WarpMouseInWindow(screen.window, at.offsetX + x * at.scale + at.scale / 2,
                          at.offsetY + y * at.scale + at.scale / 2);
}

bool switchedAway(const ScreenWindow& screen) { return screen.fullScreen && (!screen.focused || screen.hidden); }

// A switch is tried once each time the picture comes to the front; a refusal leaves the
// picture scaled on the monitor as it is.
void followMonitorMode(ScreenWindow& screen) {
    const bool wanted = screen.fullScreen && !switchedAway(screen);
    if (screen.x11 == nullptr || wanted == screen.monitorWanted) {
        return;
    }
    screen.monitorWanted = wanted;
    if (wanted) {
        // Only under the guardian's lease: a monitor switched without one would stay at
        // 640x480 should the run die.
        const Window lease = modeGuardianLease();
        int x = 0, y = 0;
        screen.monitorSwitched = lease != None && windowCentre(screen.x11, screen.x11Window, x, y) &&
                                 switchMonitor(screen.x11, lease, x, y, screen.monitor);
    } else if (screen.monitorSwitched) {
        restoreMonitor(screen.x11, modeGuardianLease(), screen.monitor);
        screen.monitorSwitched = false;
    }
    placeUnmanagedWindow(screen, wanted);
    screen.redrawAll = true;
    screen.clearBorders = true;
}
