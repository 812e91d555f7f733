// The window system where SDL does all (platform/sdl/window_system.h): on Linux today
// Wayland and the console's KMS. The picture goes through a texture, not the window's
// own surface: on Wayland that surface would itself be a texture behind a GL renderer
// that uploads the whole window again at each refresh.
#include "platform/sdl/presenter.h"
#include "platform/sdl/window_system.h"

namespace {

Uint32 fullScreenOnTheDesktopsMode(int) { return SDL_WINDOW_FULLSCREEN_DESKTOP; }

const Presenter* texture(SDL_Window*) { return &kTexturePresenter; }

void nothingFor(ScreenWindow&) {}

void nothing() {}

} // namespace

const WindowSystem kPlainWindowSystem = {
    fullScreenOnTheDesktopsMode, nothingFor, texture, nothingFor, nothingFor, nothingFor, nothingFor, nothing,
};
