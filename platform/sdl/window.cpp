#include "platform/sdl/window.h"

#include <cstdio>

#include "platform/core/page_convert.h"
#include "platform/process/program_name.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/window_system.h"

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
    const Uint32 wanted = screen.fullScreen ? 0 : screen.system->fullScreenFlag(SDL_GetWindowDisplayIndex(screen.window));
    if (SDL_SetWindowFullscreen(screen.window, wanted) == 0) {
        screen.fullScreen = !screen.fullScreen;
        if (!screen.fullScreen) {
            SDL_SetWindowPosition(screen.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
        screen.system->fullScreenSwitched(screen);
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
