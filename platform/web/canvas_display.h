// The browser's display: what the animation's calls (canvas_display.cpp), the refresh at
// the browser's frames (canvas_refresh.cpp) and the key events (keyboard.cpp) share.
//
// A page has one thread: the animation runs on it, and the browser calls the refresh and
// the key handlers on it only while the animation is paused (frame_pace.h). So nothing
// here needs a lock, and a refresh always falls between two frames: it never shows part
// of a disc or of a palette's upload.
#pragma once

#include <cstdint>

#include "platform/core/indexed_screen.h"
#include "platform/web/frame_pace.h"

struct CanvasDisplay {
    IndexedScreen screen;                      // the refresh takes what changed
    FramePace pace;
    double frames;                             // pauses taken, one a frame
    char failure[200];                         // why the browser could not show the picture; empty while it can
};

extern CanvasDisplay gCanvas;
