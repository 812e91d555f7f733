// The picture in shared memory at the output's own pixels: two buffers, so that one can be
// drawn while the compositor shows the other, each page pixel an exact NxN block of
// buffer pixels, the largest whole N that fits, centred on black.
#pragma once

#include <wayland-client.h>

#include <cstddef>
#include <cstdint>

#include "platform/core/page_convert.h"
#include "platform/desktop/refresh_pass.h"

struct ShmBuffer {
    wl_buffer* buffer;
    std::uint32_t* pixels;
    bool busy;      // the compositor holds it until it releases it
    bool bordered;  // the black around the picture is drawn
};

struct ShmPicture {
    int file = -1;
    void* memory;
    std::size_t size;
    wl_shm_pool* pool;
    ShmBuffer buffers[2];
    std::int32_t width;   // of each buffer, in the output's pixels
    std::int32_t height;
    Placement placement;
    std::uint32_t colours[kPaletteSize];
};

// Buffers of width x height, where they are of another size; false, with the reason,
// where the memory cannot be had.
bool sizePicture(ShmPicture& picture, wl_shm* shm, std::int32_t width, std::int32_t height, char* failure,
                 std::size_t failureSize);
// Draws `copy` into a buffer the compositor does not hold, its palette anew where
// `paletteChanged`. Null where the compositor holds both.
ShmBuffer* drawPicture(ShmPicture& picture, const PageAndPalette& copy, bool paletteChanged);
void freePicture(ShmPicture& picture);
