// What the display does with the window system beyond what SDL does for it. Each window
// system the program is built for implements these in its own folder: on Linux
// platform/x11/sdl_video.cpp and sdl_window.cpp (X, and Wayland beside it), on Windows
// platform/windows/window_system.cpp. Only prepareWindowSystem runs on the program's
// thread; the refresh thread makes every other call. Each keeps what it knows of the
// window in state of its own.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>

struct Presenter;
struct ScreenWindow;

// In openDisplay, before the refresh thread exists: what must be in place before SDL
// opens a connection, or while no other thread can read the environment.
void prepareWindowSystem();

// Before SDL's video starts: what SDL must be told by then. False, with the reason, where
// the display that answers is one this SDL cannot show anything on.
bool prepareVideo(char* failure, std::size_t failureSize);
// Why no display answered, in one line, where SDL's video would not start.
void describeNoDisplay(char* failure, std::size_t failureSize);
// SDL's last error, for a fault line: on Windows without a system reason that an earlier
// call left behind (platform/windows/sdl_failure.h). Each thread has its own.
const char* sdlFailure();

// The window flag that asks for full screen on display `displayIndex`.
Uint32 fullScreenFlag(int displayIndex);

// The window has just been made, or made anew: what choosing and opening its presenter
// need to know of it.
void learnWindow(ScreenWindow& screen);
// The way of showing the picture that suits this window best.
const Presenter* choosePresenter(SDL_Window* window);
// The window and its presenter are open: what the window system does before the first
// picture (on X, paints the window black and places it where no window manager would;
// on Windows, keeps the full screen that took).
void placeNewWindow(ScreenWindow& screen);
// Full screen has just been switched on or off.
void fullScreenSwitched(ScreenWindow& screen);
// The monitor's mode as the picture now wants it: full screen and in front, or not.
void followMonitorMode(ScreenWindow& screen);
// The window is about to close: what was changed for it is given back.
void windowClosing(ScreenWindow& screen);

// Where the window system recorded a fault since the last look: says so and ends the
// process with status 1. Called after each piece of SDL's work, on the refresh thread.
void endOnWindowSystemFault();
// SDL's video is about to shut down, the window closed.
void videoClosing();
