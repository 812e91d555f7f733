// The window system where SDL does all (platform/sdl/window_system.h): on Linux the
// console's KMS, and Wayland where the program asks SDL for it (SDL_VIDEODRIVER). The picture goes through a texture, not the window's
// own surface: on Wayland that surface would itself be a texture behind a GL renderer
// that uploads the whole window again at each refresh.
#include "platform/sdl/presenter.h"
#include "platform/sdl/window_system.h"

namespace {

Uint32 fullScreenOnTheDesktopsMode(int) { return SDL_WINDOW_FULLSCREEN_DESKTOP; }

const Presenter* texture(SDL_Window*) { return &kTexturePresenter; }

} // namespace

void nothingForTheWindow(ScreenWindow&) {}

void nothingForTheVideo() {}

const WindowSystem kPlainWindowSystem = {
    fullScreenOnTheDesktopsMode, nothingForTheWindow, texture,
    nothingForTheWindow,         nothingForTheWindow, nothingForTheWindow,
    nothingForTheWindow,         nothingForTheVideo,
};
