// What the display does with the window system beyond what SDL does for it.
//
// Two parts. Before SDL's video starts the display does not yet know which window system
// it will be on, so what comes first is the system's own, one set of functions per build:
// platform/linux_desktop/sdl_video.cpp on Linux, platform/windows/window_system.cpp on
// Windows. Once SDL has taken a video driver, that part chooses the window system that
// serves it: a table of calls from the window system's own folder (kX11WindowSystem in
// platform/x11/sdl_window.cpp, kWindowsWindowSystem), or, where none of the build serves
// the driver (Wayland, the console's KMS), kPlainWindowSystem, where SDL does all. No
// window system names another; only the system's part lists the tables of its build.
//
// Only prepareWindowSystem runs on the program's thread; the refresh thread makes every
// other call. Each window system keeps what it knows of the window in state of its own.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>

struct Presenter;
struct ScreenWindow;

// ---- The system's own part, before SDL's video has chosen a driver ----

// In openDisplay, before the refresh thread exists: what must be in place before SDL
// opens a connection, or while no other thread can read the environment.
void prepareWindowSystem();

// Before SDL's video starts: what SDL must be told by then. False, with the reason, where
// the display that answers is one this SDL cannot show anything on.
bool prepareVideo(char* failure, std::size_t failureSize);
// Why no display answered, in one line, where SDL's video would not start.
void describeNoDisplay(char* failure, std::size_t failureSize);

// Where the window system recorded a fault since the last look: says so and ends the
// process with status 1. Called after each piece of SDL's work, on the refresh thread,
// from SDL's start to its end.
void endOnWindowSystemFault();

struct WindowSystem;
// The window system that serves `driver`, SDL's name for the video driver it took.
const WindowSystem& chooseWindowSystem(const char* driver);

// ---- One window system's calls, once SDL has taken its driver ----

struct WindowSystem {
    // The window flag that asks for full screen on display `displayIndex`.
    Uint32 (*fullScreenFlag)(int displayIndex);
    // The window has just been made, or made anew: what choosing and opening its
    // presenter need to know of it.
    void (*learnWindow)(ScreenWindow& screen);
    // The way of showing the picture that suits this window best.
    const Presenter* (*choosePresenter)(SDL_Window* window);
    // The window and its presenter are open: what the window system does before the
    // first picture (on X, paints the window black and places it where no window manager
    // would; on Windows, keeps the full screen that took).
    void (*placeNewWindow)(ScreenWindow& screen);
    // Full screen has just been switched on or off.
    void (*fullScreenSwitched)(ScreenWindow& screen);
    // The monitor's mode as the picture now wants it: full screen and in front, or not.
    void (*followMonitorMode)(ScreenWindow& screen);
    // The window is about to close: what was changed for it is given back.
    void (*windowClosing)(ScreenWindow& screen);
    // SDL's video is about to shut down, the window closed.
    void (*videoClosing)();
};

// Where SDL does all: full screen on the desktop's mode, the picture through a texture
// that SDL's renderer scales, nothing more (platform/sdl/plain_window_system.cpp).
extern const WindowSystem kPlainWindowSystem;

// For a table's calls where its window system has nothing to do.
void nothingForTheWindow(ScreenWindow& screen);
void nothingForTheVideo();
