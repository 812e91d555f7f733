// One way of bringing the picture to the screen, behind one small interface: chosen
// once when the window opens, by the window system from what the window offers
// (window_system.h's choosePresenter), asked to show the picture at each refresh that has
// something new, and closed before the window.
//
//  - present_surface.cpp: the window's own surface in software, through shared memory on
//    X at 15, 16, 24 and 32 bits, a DIB on Windows; no GL, far less CPU and memory.
//  - a window system's own, such as X's at 8 bits (platform/x11/window_system.h).
//  - present_texture.cpp: a page-sized texture through SDL's renderer, which scales it:
//    Wayland, and X at 30 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include <SDL2/SDL.h>

#include "platform/sdl/window.h"

struct Presenter {
    // Whether it can show the picture in this window.
    bool (*suits)(SDL_Window* window);
    // Makes what it needs; false, with the reason, where it cannot.
    bool (*open)(ScreenWindow& screen, char* failure, std::size_t failureSize);
    // Shows the picture: its new palette where `paletteChanged`, its new page where
    // `pageChanged`, and all of it, the black around it too, where the window asks
    // (screen.redrawAll, screen.clearBorders).
    void (*present)(ScreenWindow& screen, const PageAndPalette& picture, bool pageChanged, bool paletteChanged);
    void (*close)(ScreenWindow& screen);
};

extern const Presenter kSurfacePresenter;
extern const Presenter kTexturePresenter;

// What the presenters share.

// The palette's levels as 32-bit pixels of `format`.
void mapPalette(const SDL_PixelFormat* format, const PageAndPalette& picture, std::uint32_t* colours);

// The picture can no longer be shown: rather than run on with a blank screen, says so in
// one line and ends the process with status 1. What the window system keeps for the run
// (on X, the monitor's mode, by the guardian) is given back as the process ends.
[[noreturn]] void failToShow(const char* what);
