// The program's one window: opened full screen or as a 640x480 window, switched between
// the two, and what full screen in front does to the monitor on X. Only the refresh
// thread touches it.
#pragma once

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

#include "platform/sdl/shared_display.h"
#include "platform/x11/monitor_mode.h"

struct Presenter;

// The picture as the refresh thread holds it: its own copy of the page and of the
// palette's levels, taken from the shared display under the lock.
struct PageAndPalette {
    std::uint8_t page[kScreenWidth * kScreenHeight];
    std::uint8_t levels[kPaletteSize][3];
};

struct ScreenWindow {
    SDL_Window* window;
    const Presenter* presenter;  // how the picture reaches the screen, chosen at open
    bool fullScreen;
    bool focused;            // the window has the keyboard focus
    bool hidden;             // minimised or unmapped
    bool redrawAll;          // the next refresh shows the whole picture...
    bool clearBorders;       // ... and the black around it
    bool pointerHidden;
    Display* x11;            // SDL's connection, where the window is on X
    Window x11Window;
    bool unmanaged;          // an X screen with no window manager
    bool monitorWanted;      // full screen and in front: the monitor should be at 640x480
    bool monitorSwitched;    // and it is, under the guardian's lease
    MonitorArea monitor;     // the monitor's area after the last switch or restore
};

// Opens the window, full screen when asked and to be had, and its presenter. SDL's video
// must be up. False, with the reason, where it cannot; closeWindow then closes what it
// opened.
bool openWindow(ScreenWindow& screen, bool fullScreen, char* failure, std::size_t failureSize);
// Gives the monitor back where it was switched, and closes the presenter and the window.
void closeWindow(ScreenWindow& screen);

// Alt+Enter: full screen to a centred window, or back.
void toggleFullScreen(ScreenWindow& screen);

// The user has switched away from full screen: to another window, or the picture hidden.
// Nothing is shown then; a window that is not full screen goes on showing the picture.
bool switchedAway(const ScreenWindow& screen);

// Moves the pointer to the middle of the page's pixel (x, y) as the window shows it, where
// the window system lets a program move the pointer (X does, Wayland does not).
void movePointerTo(ScreenWindow& screen, std::int32_t x, std::int32_t y);

// On X, the monitor at 640x480 while the picture is full screen and in front, and at its
// own mode whenever the user is elsewhere.
void followMonitorMode(ScreenWindow& screen);
