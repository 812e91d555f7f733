// The display's window system on Windows (platform/sdl/window_system.h), the system's part
// and the window's alike, and its one refresher, SDL's (platform/desktop/refresher.h).
//
//  [X] Full screen: a real 640x480 mode where the monitor offers one, which SDL sets with
//      CDS_FULLSCREEN: SDL gives the desktop its mode back when the user switches away
//      (minimising the picture), and Windows itself when the process ends, however it
//      ends. Elsewhere, and where Windows refuses the change, full screen on the
//      desktop's mode, the picture scaled.
//  [X] The picture through the window's own surface: a DIB that GDI copies to the
//      screen, no Direct3D or GL.
//  [X] Pixels are real pixels on a scaled desktop: the exe's manifest makes the process
//      aware of each monitor's DPI, so Windows scales nothing.
//  [ ] Nothing else: no guardian, no window manager's work, no errors of its own to
//      report; SDL and Windows do it all.
#include <SDL2/SDL.h>

#include <cstdio>

#include "platform/desktop/refresher.h"
#include "platform/display.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/refresh_thread.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"
#include "platform/windows/full_screen_mode.h"

namespace {

// Full screen on the desktop's mode where the real 640x480 did not take
// (full_screen_mode.h).
void keepFullScreenShown(ScreenWindow& screen) {
    if (!screen.fullScreen) {
        return;
    }
    const bool realMode =
        (SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN;
    SDL_DisplayMode shown;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(screen.window), &shown) == 0 &&
        keptFullScreen(realMode, shown.w, shown.h) == KeptFullScreen::DesktopMode &&
        SDL_SetWindowFullscreen(screen.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        screen.redrawAll = true;
        screen.clearBorders = true;
    }
}

Uint32 fullScreenFlag(int displayIndex) {
    const int modes = SDL_GetNumDisplayModes(displayIndex);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(displayIndex, i, &mode) == 0 && mode.w == kScreenWidth && mode.h == kScreenHeight) {
            return SDL_WINDOW_FULLSCREEN;
        }
    }
    return SDL_WINDOW_FULLSCREEN_DESKTOP;
}

const Presenter* choosePresenter(SDL_Window* window) {
    return kSurfacePresenter.suits(window) ? &kSurfacePresenter : &kTexturePresenter;
}

const WindowSystem kWindowsWindowSystem = {
    fullScreenFlag,      nothingForTheWindow, choosePresenter,     keepFullScreenShown,
    keepFullScreenShown, nothingForTheWindow, nothingForTheWindow, nothingForTheVideo,
};

} // namespace

void prepareWindowSystem() {}

bool prepareVideo(char*, std::size_t) { return true; }

void describeNoDisplay(char* failure, std::size_t failureSize) { std::snprintf(failure, failureSize, "%s", sdlFailure()); }

void endOnWindowSystemFault() {}

// SDL's only driver here is Windows' own.
const WindowSystem& chooseWindowSystem(const char*) { return kWindowsWindowSystem; }

// SDL's refresher is Windows' one.
const Refresher* const* desktopRefreshers() {
    static const Refresher* const sdlAlone[] = {&kSdlRefresher, nullptr};
    return sdlAlone;
}
