#include "platform/sdl/window.h"

#include <cstdio>

#include "platform/core/page_convert.h"
#include "platform/process/program_name.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"

namespace {

bool reportsFullScreen(const ScreenWindow& screen) {
    return (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Asks SDL for full screen, or for a centred window.
void askForFullScreen(ScreenWindow& screen, bool fullScreen) {
    const Uint32 flag = fullScreen ? screen.system->fullScreenFlag(SDL_GetWindowDisplayIndex(screen.window)) : 0;
    if (SDL_SetWindowFullscreen(screen.window, flag) == 0) {
        screen.fullScreen = fullScreen;
        if (!fullScreen) {
            // The window's size said again: SDL 2.28 and later, when the window manager
            // takes more than a tenth of a second to leave full screen, keep the full
            // screen's size as the window's, and the next switch back to a window would
            // ask the manager for a window that large.
            SDL_SetWindowSize(screen.window, kScreenWidth, kScreenHeight);
            SDL_SetWindowPosition(screen.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        screen.system->fullScreenSwitched(screen);
    }
    screen.redrawAll = true;
    screen.clearBorders = true;
}

} // namespace

bool openWindow(ScreenWindow& screen, bool fullScreen, char* failure, std::size_t failureSize) {
    screen.system = &chooseWindowSystem(SDL_GetCurrentVideoDriver());
    const WindowSystem& system = *screen.system;
    if (fullScreen) {
        screen.window = SDL_CreateWindow(programName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                                         kScreenHeight, system.fullScreenFlag(0));
    }
    // Full screen as asked, once SDL has made the window so. SDL 3 (and sdl2-compat over
    // it) reports full screen only once a window manager confirms it, which with none
    // never happens; the window system then places the window over its monitor itself.
    screen.fullScreen = screen.window != nullptr;
    if (screen.window == nullptr) {
        screen.window =
            SDL_CreateWindow(programName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight, 0);
    }
    if (screen.window == nullptr) {
        std::snprintf(failure, failureSize, "%s", sdlFailure());
        return false;
    }
    screen.fullScreenReported = reportsFullScreen(screen);
    screen.switchCarriedOut = screen.fullScreenReported == screen.fullScreen;
    system.learnWindow(screen);
    screen.presenter = system.choosePresenter(screen.window);
    if (!screen.presenter->open(screen, failure, failureSize)) {
        return false;
    }
    system.placeNewWindow(screen);
    // A new window counts as in front, and shows its picture, until it hears otherwise: a
    // Wayland compositor gives the focus only once the first picture has arrived. What
    // needs the focus itself, the monitor's switch, waits until the window system reports it.
    screen.focused = true;
    screen.focusReported = false;
    screen.redrawAll = true;
    screen.clearBorders = true;
    return true;
}

void closeWindow(ScreenWindow& screen) {
    if (screen.system != nullptr) {
        screen.system->windowClosing(screen);
    }
    if (screen.presenter != nullptr) {
        screen.presenter->close(screen);
    }
    SDL_DestroyWindow(screen.window);
    screen = ScreenWindow{};
}

void toggleFullScreen(ScreenWindow& screen) {
    const bool carriedOut = screen.switchCarriedOut;
    askForFullScreen(screen, !screen.fullScreen);
    if (reportsFullScreen(screen) == screen.fullScreen) {
        screen.fullScreenReported = screen.fullScreen;
        screen.switchCarriedOut = carriedOut;
    } else {
        // Not yet carried out. Where SDL waited for an earlier switch to end, and it did,
        // the state it reports now is that switch's: left as unseen, keepFullScreenAsAsked
        // takes it for the change it is and asks again.
        screen.switchCarriedOut = false;
    }
}

// SDL 2.26 reports a switch as carried out as soon as it is asked for. SDL 3 (under
// sdl2-compat) reports it only once the window manager confirms it, waits a tenth of a
// second at most for the one before to be confirmed, and then takes a switch to the state
// it still reports for nothing to do: Alt+Enter pressed while the window manager has yet
// to confirm the full screen the window opened in would be lost, the window staying full
// screen. So until SDL has reported the state last asked for, any other state it reports
// is an earlier switch ending, and the last one asked for is asked for again. Once it has,
// a state it reports otherwise (the window manager's own switch) is left alone, as SDL 2
// leaves it. With no window manager SDL 3 never reports full screen, and nothing is asked
// again.
void keepFullScreenAsAsked(ScreenWindow& screen) {
    const bool reported = reportsFullScreen(screen);
    if (reported == screen.fullScreenReported) {
        return;
    }
    screen.fullScreenReported = reported;
    if (reported != screen.fullScreen && !screen.switchCarriedOut) {
        askForFullScreen(screen, screen.fullScreen);
        screen.fullScreenReported = reportsFullScreen(screen);
    }
    screen.switchCarriedOut = screen.switchCarriedOut || screen.fullScreenReported == screen.fullScreen;
}

void movePointerTo(ScreenWindow& screen, std::int32_t x, std::int32_t y) {
    int width = 0, height = 0;
    SDL_GetWindowSize(screen.window, &width, &height);
    const Placement at = placePicture(width, height);
    SDL_WarpMouseInWindow(screen.window, at.offsetX + x * at.scale + at.scale / 2,
                          at.offsetY + y * at.scale + at.scale / 2);
}

bool switchedAway(const ScreenWindow& screen) { return screen.fullScreen && (!screen.focused || screen.hidden); }
