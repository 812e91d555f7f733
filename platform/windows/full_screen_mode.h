// Which full screen to keep on Windows, once SDL has made the window full screen.
//
// Where the monitor lists 640x480, full screen asks for that real mode, which SDL sets
// with a mode change. Windows may refuse the change though the mode is listed (a remote
// session, a mirrored display); SDL then goes on with a 640x480 window in the monitor's
// corner, on the desktop's mode, flagged full screen. What a person expects there is full
// screen on the desktop's own mode, the picture scaled by a whole factor with black
// borders. Decided from what the monitor shows after the change.
#pragma once

#include "platform/display.h"

enum class KeptFullScreen {
    AsMade,       // the real 640x480, or already the desktop's mode
    DesktopMode,  // the change did not take: full screen on the desktop's mode instead
};

// `realMode` where the window is full screen with a mode change of its own (SDL's
// SDL_WINDOW_FULLSCREEN, not SDL_WINDOW_FULLSCREEN_DESKTOP); `shownWidth` x
// `shownHeight`, the mode the monitor shows now.
inline KeptFullScreen keptFullScreen(bool realMode, int shownWidth, int shownHeight) {
    const bool changed = shownWidth == kScreenWidth && shownHeight == kScreenHeight;
    return realMode && !changed ? KeptFullScreen::DesktopMode : KeptFullScreen::AsMade;
}
