// X at 8 bits, PseudoColor: the window gets a colormap of its own whose cells are the
// palette's entries, so the page's indices go to the window's surface as they are, and a
// palette change is 256 colour cells that recolour every pixel on the screen at once,
// nothing converted or redrawn.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/page_convert.h"
#include "platform/sdl/presenter.h"
#include "platform/x11/colormap.h"
#include "platform/x11/sdl_window.h"
#include "platform/x11/window_system.h"

namespace {

struct ColormapPresenter {
    Display* x11;
    Colormap colormap;
    int surfaceWidth;  // of the window surface the placement was worked out for
    int surfaceHeight;
    Placement placement;
};

ColormapPresenter gColormap;

bool suits(SDL_Window* window) {
    const SDL_Surface* surface = SDL_GetWindowSurface(window);
    return surface != nullptr && surface->format->format == SDL_PIXELFORMAT_INDEX8;
}

bool open(ScreenWindow&, char* failure, std::size_t failureSize) {
    // With no window manager to install the window's colormap, the program does.
    gColormap.x11 = gXScreen.x11;
    gColormap.colormap = makePaletteColormap(gXScreen.x11, gXScreen.x11Window, gXScreen.unmanaged);
    if (gColormap.colormap == None) {
        std::snprintf(failure, failureSize, "the X server gave no colormap for the palette");
        return false;
    }
    return true;
}

void present(ScreenWindow& screen, const PageAndPalette& picture, bool pageChanged, bool paletteChanged) {
    ColormapPresenter& colormap = gColormap;
    if (paletteChanged || screen.redrawAll) {
        storePalette(colormap.x11, colormap.colormap, picture.levels);
    }
    if (!pageChanged && !screen.redrawAll) {
        XFlush(colormap.x11);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(screen.window);
    if (surface == nullptr) {
        failToShow("the window has no surface");
    }
    if (surface->w != colormap.surfaceWidth || surface->h != colormap.surfaceHeight) {
        colormap.surfaceWidth = surface->w;
        colormap.surfaceHeight = surface->h;
        colormap.placement = placePicture(surface->w, surface->h);
        screen.clearBorders = true;
    }
    const Placement at = colormap.placement;
    if (screen.clearBorders) {
        SDL_FillRect(surface, nullptr, 0);  // entry 0, black for the whole run
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_LockSurface(surface);
    }
    // The whole page, whenever anything of it changed. A window smaller than the picture
    // shows its middle, as on the other screens.
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    if (at.offsetX >= 0 && at.offsetY >= 0) {
        copyRows(picture.page, pixels, surface->pitch, at, 0, kScreenHeight - 1);
    } else {
        const int left = std::max(0, -at.offsetX);
        const int right = std::min(kScreenWidth, surface->w - at.offsetX);
        const int top = std::max(0, -at.offsetY);
        const int bottom = std::min(kScreenHeight, surface->h - at.offsetY);
        for (int row = top; row < bottom; ++row) {
            std::memcpy(pixels + static_cast<std::ptrdiff_t>(at.offsetY + row) * surface->pitch + at.offsetX + left,
                        picture.page + row * kScreenWidth + left, static_cast<std::size_t>(right - left));
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (SDL_UpdateWindowSurface(screen.window) != 0) {
        failToShow("the window's surface would not update");
    }
}

void close(ScreenWindow&) {
    if (gColormap.colormap != None) {
        XFreeColormap(gColormap.x11, gColormap.colormap);
    }
    gColormap = ColormapPresenter{};
}

} // namespace

const Presenter kColormapPresenter{suits, open, present, close};
