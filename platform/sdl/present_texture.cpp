// A page-sized texture through SDL's renderer, which scales it by the largest whole
// factor into the middle of the window, on black: where the window system finds the
// window's own surface dearer or missing (each window system's choosePresenter says where).
#include <cstdio>

#include "platform/core/page_convert.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"

namespace {

// The palette mapped to ARGB8888 pixels sits in `colours`, indexed by the page's byte values, and
// is reused between refreshes until the palette changes.
struct TexturePresenter {
    SDL_Renderer* renderer;
    SDL_Texture* texture;    // 640x480, ARGB8888
    SDL_PixelFormat* format;
    std::uint32_t colours[kPaletteSize];
};

// The one instance: open fills it, and close frees it and resets every field to null for a later
// open.
TexturePresenter gTexture;

// Accepts any window; which windows get this presenter is the window system's choice.
bool suits(SDL_Window*) { return true; }

bool open(ScreenWindow& screen, char* failure, std::size_t failureSize) {
    TexturePresenter& texture = gTexture;
    texture.renderer = SDL_CreateRenderer(screen.window, -1, 0);
    if (texture.renderer != nullptr) {
        // Streaming access lets present lock and rewrite the whole texture at each refresh.
        texture.texture = SDL_CreateTexture(texture.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                            kScreenWidth, kScreenHeight);
    }
    // The format is allocated even where the renderer failed; the check below covers both, and
    // what was made stays for close to free.
    texture.format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    if (texture.texture == nullptr || texture.format == nullptr) {
        std::snprintf(failure, failureSize, "no surface or texture to show the picture on: %s", sdlFailure());
        return false;
    }
    return true;
}

void present(ScreenWindow& screen, const PageAndPalette& picture, bool, bool paletteChanged) {
    TexturePresenter& texture = gTexture;
    if (paletteChanged || screen.redrawAll) {
        // openWindow sets redrawAll, so the first present always maps the palette before any row
        // is converted.
        mapPalette(texture.format, picture, texture.colours);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.texture, nullptr, &pixels, &pitch) != 0) {
        failToShow("the texture would not lock");
    }
    // The page is converted unscaled into the texture, rows 0 to 479 inclusive; the renderer does
    // the scaling.
    convertRows(picture.page, texture.colours, static_cast<std::uint8_t*>(pixels), pitch, Placement{1, 0, 0}, 0,
                kScreenHeight - 1);
    SDL_UnlockTexture(texture.texture);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(texture.renderer, &width, &height);
    // For example, 1920x1080 output gives scale 2, drawn as 1280x960 in the middle.
    const Placement at = placePicture(width, height);
    const SDL_Rect where{at.offsetX, at.offsetY, kScreenWidth * at.scale, kScreenHeight * at.scale};
    // Clearing to black at every refresh redraws the border, so clearBorders needs nothing more
    // here.
    SDL_SetRenderDrawColor(texture.renderer, 0, 0, 0, 255);
    if (SDL_RenderClear(texture.renderer) != 0 || SDL_RenderCopy(texture.renderer, texture.texture, nullptr, &where) != 0) {
        failToShow("the renderer would not draw");
    }
    SDL_RenderPresent(texture.renderer);
}

void close(ScreenWindow&) {
    TexturePresenter& texture = gTexture;
    if (texture.format != nullptr) {
        SDL_FreeFormat(texture.format);
    }
    if (texture.renderer != nullptr) {
        SDL_DestroyRenderer(texture.renderer);  // its texture with it
    }
    texture = TexturePresenter{};
}

} // namespace

const Presenter kTexturePresenter{suits, open, present, close};
