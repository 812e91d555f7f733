// X's part of the display beyond SDL (platform/sdl/window_system.h): what SDL must be told
// of the X server before its video starts, and the window system's calls once SDL has
// taken X. The Linux desktop's part (platform/linux_desktop/sdl_video.cpp) calls the first
// and lists the second among its window systems.
#pragma once

#include <cstddef>

#include "platform/sdl/window_system.h"

// What SDL must be told of the X server that DISPLAY names, where one answers (sdl_start.cpp).
// False, with the reason, where it is one this SDL cannot show anything on.
bool prepareSdlForX(char* failure, std::size_t failureSize);

// The window on X: its monitor's mode, and a window manager's work where none runs
// (sdl_window.cpp).
extern const WindowSystem kX11WindowSystem;

struct Presenter;
// X at 8 bits, PseudoColor: the page's indices go to the screen as they are, under a
// colormap whose cells are the palette's entries (present_colormap.cpp).
extern const Presenter kColormapPresenter;
