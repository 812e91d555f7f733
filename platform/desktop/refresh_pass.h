// What a refresh thread takes of the shared display at each pass, under the lock and only
// for the microseconds of copying, into a copy of the picture of its own; every refresher
// takes it the same way, and does everything slow without the lock.
#pragma once

#include <cstdint>

#include "platform/core/key_queue.h"
#include "platform/core/raster.h"
#include "platform/display.h"

// The picture as a refresh thread holds it: its own copy of the page and of the palette's
// levels.
struct PageAndPalette {
    std::uint8_t page[kScreenWidth * kScreenHeight];
    std::uint8_t levels[kPaletteSize][3];
};

struct Taken {
    bool stop;             // closeDisplay asks the thread to end
    bool hidePointer;
    bool movePointer;
    std::int32_t pointerX;
    std::int32_t pointerY;
    DirtyRect rows;        // of the page, now in the copy
    bool paletteChanged;   // the levels, now in the copy
};

// Hands the keys that came in to the program, and takes the pointer's wish and what the
// program changed into `picture`: the whole page where `whole`, and nothing of the
// picture while `away` (the user has switched away from it), when the changes wait in the
// shared page for the return, which takes the whole.
Taken takeChanges(KeyQueue& incoming, bool away, bool whole, PageAndPalette& picture);

// The refresh thread has opened its window, or could not (`failure` says why): tells
// openDisplay, which waits for it.
void reportOpened(bool open, const char* failure);
