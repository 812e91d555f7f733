// The program's one window: opened full screen or as a 640x480 window, and switched
// between the two; what the window system does beyond SDL for it, window_system.h's.
// Only the refresh thread touches it.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/sdl/shared_display.h"

struct Presenter;
struct WindowSystem;

// The picture as the refresh thread holds it: its own copy of the page and of the
// palette's levels, taken from the shared display under the lock.
struct PageAndPalette {
    std::uint8_t page[kScreenWidth * kScreenHeight];
    std::uint8_t levels[kPaletteSize][3];
};

struct ScreenWindow {
    const WindowSystem* system;  // what the window system does beyond SDL, chosen at open
    SDL_Window* window;
    const Presenter* presenter;  // how the picture reaches the screen, chosen at open
    bool fullScreen;         // as last asked of SDL
    bool fullScreenReported; // as SDL last reported it
    bool switchCarriedOut;   // SDL has reported full screen as last asked
    bool focused;            // the window has the keyboard focus, or is new and has not heard otherwise
    bool focusReported;      // the window system has said the window has the keyboard focus
    bool moved;              // the window has moved or changed size since the window system last looked
    bool hidden;             // minimised or unmapped
    bool redrawAll;          // the next refresh shows the whole picture...
    bool clearBorders;       // ... and the black around it
    bool pointerHidden;
};

// Opens the window, full screen when asked and to be had, and its presenter. SDL's video
// must be up. False, with the reason, where it cannot; closeWindow then closes what it
// opened.
bool openWindow(ScreenWindow& screen, bool fullScreen, char* failure, std::size_t failureSize);
// Gives back what the window system changed for the window, and closes the presenter and
// the window.
void closeWindow(ScreenWindow& screen);

// Alt+Enter: full screen to a centred window, or back.
void toggleFullScreen(ScreenWindow& screen);
// After each pass's events: a switch that SDL dropped, asked for while the one before was
// still being carried out, is asked for again once that one has ended.
void keepFullScreenAsAsked(ScreenWindow& screen);

// The user has switched away from full screen: to another window, or the picture hidden.
// Nothing is shown then; a window that is not full screen goes on showing the picture.
bool switchedAway(const ScreenWindow& screen);

// Moves the pointer to the middle of the page's pixel (x, y) as the window shows it, where
// the window system lets a program move the pointer (X does, Wayland does not).
void movePointerTo(ScreenWindow& screen, std::int32_t x, std::int32_t y);
