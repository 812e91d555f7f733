// The window's own surface in software: SDL hands out the window's pixels (on X through
// shared memory), the page is converted into them, and SDL puts them on the screen.
// Chosen where the window system's own surface is true colour. Does not scale through the
// GPU, and needs no GL.
#include "platform/core/page_convert.h"
#include "platform/sdl/presenter.h"

namespace {

struct SurfacePresenter {
    SDL_Surface* shadow;  // 32-bit stand-in when the window surface is not 32-bit or too small
    int surfaceWidth;     // of the window surface the placement was worked out for
    int surfaceHeight;
    Placement placement;
    std::uint32_t colours[kPaletteSize];
};

SurfacePresenter gSurface;

bool suits(SDL_Window* window) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface != nullptr && surface->format->format != SDL_PIXELFORMAT_INDEX8;
}

bool open(ScreenWindow&, char*, std::size_t) { return true; }

// The surface to convert into: the window's own when it is 32-bit and holds the whole
// picture; otherwise a 32-bit shadow that is blitted to it, converted and clipped by SDL.
SDL_Surface* drawingSurface(ScreenWindow& screen, SDL_Surface* windowSurface) {
    SurfacePresenter& surface = gSurface;
    const bool fits = windowSurface->w >= kScreenWidth && windowSurface->h >= kScreenHeight;
    if (windowSurface->w != surface.surfaceWidth || windowSurface->h != surface.surfaceHeight) {
        surface.surfaceWidth = windowSurface->w;
        surface.surfaceHeight = windowSurface->h;
        surface.placement = fits ? placePicture(windowSurface->w, windowSurface->h) : Placement{1, 0, 0};
        screen.redrawAll = true;
        screen.clearBorders = true;
        if (surface.shadow != nullptr) {
            SDL_FreeSurface(surface.shadow);
            surface.shadow = nullptr;
        }
    }
    if (fits && windowSurface->format->BytesPerPixel == 4) {
        return windowSurface;
    }
    if (surface.shadow == nullptr) {
        surface.shadow =
            SDL_CreateRGBSurfaceWithFormat(0, fits ? windowSurface->w : kScreenWidth,
                                           fits ? windowSurface->h : kScreenHeight, 32, SDL_PIXELFORMAT_RGB888);
        if (surface.shadow == nullptr) {
            failToShow("no surface to convert the picture into");
        }
    }
    return surface.shadow;
}

void present(ScreenWindow& screen, const PageAndPalette& picture, bool, bool paletteChanged) {
    SurfacePresenter& surface = gSurface;
    SDL_Surface* windowSurface = SDL_GetWindowSurface(screen.window);
    if (windowSurface == nullptr) {
        failToShow("the window has no surface");
    }
    SDL_Surface* target = drawingSurface(screen, windowSurface);
    if (paletteChanged || screen.redrawAll) {
        mapPalette(target->format, picture, surface.colours);
    }
    if (screen.clearBorders) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    }
    if (SDL_MUSTLOCK(target)) {
        SDL_LockSurface(target);
    }
    convertRows(picture.page, surface.colours, static_cast<std::uint8_t*>(target->pixels), target->pitch,
                surface.placement, 0, kScreenHeight - 1);
    if (SDL_MUSTLOCK(target)) {
        SDL_UnlockSurface(target);
    }
    if (target != windowSurface) {
        // A window too small for the picture shows its middle.
        SDL_Rect where{(windowSurface->w - target->w) / 2, (windowSurface->h - target->h) / 2, target->w, target->h};
        SDL_BlitSurface(target, nullptr, windowSurface, &where);
    }
    if (SDL_UpdateWindowSurface(screen.window) != 0) {
        failToShow("the window's surface would not update");
    }
}

void close(ScreenWindow&) {
    if (gSurface.shadow != nullptr) {
        SDL_FreeSurface(gSurface.shadow);
    }
    gSurface = SurfacePresenter{};
}

} // namespace

const Presenter kSurfacePresenter{suits, open, present, close};
