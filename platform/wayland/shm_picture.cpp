/*
 * Keeps the picture in two XRGB8888 buffers that share one memfd-backed pool, each taking half the
 * file. sizePicture rebuilds the file, mapping, pool and buffers only when the size changes.
 * drawPicture fills a buffer the compositor has released and marks it busy; the release callback
 * clears that flag. freePicture undoes all of it, so sizePicture must succeed before drawPicture,
 * whose buffers are null until then.
 */
#include "platform/wayland/shm_picture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// `data` is the ShmBuffer registered with this buffer in sizePicture, so a release frees exactly
// that half for drawing again.
void release(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }

const wl_buffer_listener kBufferListener = {release};

// Packs each level triple as 0x00RRGGBB, with red in bits 16 to 23, the layout XRGB8888 reads.
void mapPalette(const PageAndPalette& copy, std::uint32_t* colours) {
    for (int i = 0; i < kPaletteSize; ++i) {
        colours[i] = static_cast<std::uint32_t>(levelIntensity(copy.levels[i][0])) << 16 |
                     static_cast<std::uint32_t>(levelIntensity(copy.levels[i][1])) << 8 |
                     levelIntensity(copy.levels[i][2]);
    }
}

} // namespace

bool sizePicture(ShmPicture& picture, wl_shm* shm, std::int32_t width, std::int32_t height, char* failure,
                 std::size_t failureSize) {
    // An unchanged size keeps the buffers as they are, busy and bordered flags included.
    if (picture.pool != nullptr && width == picture.width && height == picture.height) {
        return true;
    }
    freePicture(picture);
    // For example, 1920x1080 gives a stride of 7680 bytes, 8,294,400 bytes for each buffer and
    // 16,588,800 for the file.
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    const std::size_t one = stride * static_cast<std::size_t>(height);
    picture.size = 2 * one;
    picture.file = memfd_create("disctrail-picture", MFD_CLOEXEC);
    if (picture.file < 0 || ftruncate(picture.file, static_cast<off_t>(picture.size)) != 0) {
        std::snprintf(failure, failureSize, "no shared memory for a %dx%d picture: %s", width, height,
                      std::strerror(errno));
        freePicture(picture);
        return false;
    }
    picture.memory = mmap(nullptr, picture.size, PROT_READ | PROT_WRITE, MAP_SHARED, picture.file, 0);
    if (picture.memory == MAP_FAILED) {
        // Cleared so that freePicture does not unmap MAP_FAILED.
        picture.memory = nullptr;
        std::snprintf(failure, failureSize, "no shared memory for a %dx%d picture: %s", width, height,
                      std::strerror(errno));
        freePicture(picture);
        return false;
    }
    picture.pool = wl_shm_create_pool(shm, picture.file, static_cast<std::int32_t>(picture.size));
    for (int i = 0; i < 2; ++i) {
        ShmBuffer& buffer = picture.buffers[i];
        // The second buffer starts `one` bytes into the pool, just past the first.
        buffer.buffer = wl_shm_pool_create_buffer(picture.pool, static_cast<std::int32_t>(one) * i, width, height,
                                                  static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
        // Points at the same offset as the wl_buffer, so drawing here changes what that buffer
        // shows.
        buffer.pixels = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(picture.memory) + one * i);
        buffer.busy = false;
        buffer.bordered = false;
        wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    }
    picture.width = width;
    picture.height = height;
    // Recomputed for the new size so the picture is placed to fit it.
    picture.placement = placePicture(width, height);
    return true;
}

ShmBuffer* drawPicture(ShmPicture& picture, const PageAndPalette& copy, bool paletteChanged) {
    ShmBuffer* free = nullptr;
    // Takes the first buffer not held; null when the compositor holds both.
    for (ShmBuffer& buffer : picture.buffers) {
        if (!buffer.busy) {
            free = &buffer;
            break;
        }
    }
    if (free == nullptr) {
        return nullptr;
    }
    if (!free->bordered) {
        // New memory is black already; a buffer is bordered once, the picture covering the
        // same place ever after.
        std::memset(free->pixels, 0, static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
        free->bordered = true;
    }
    if (paletteChanged) {
        mapPalette(copy, picture.colours);
    }
    // The whole page each time: the palette changes at every frame, and the other buffer
    // may hold an older picture.
    convertRows(copy.page, picture.colours, reinterpret_cast<std::uint8_t*>(free->pixels), picture.width * 4,
                picture.placement, 0, kScreenHeight - 1);
    // Stays set until the compositor's release event clears it.
    free->busy = true;
    return free;
}

void freePicture(ShmPicture& picture) {
    for (ShmBuffer& buffer : picture.buffers) {
        if (buffer.buffer != nullptr) {
            wl_buffer_destroy(buffer.buffer);
        }
    }
    if (picture.pool != nullptr) {
        wl_shm_pool_destroy(picture.pool);
    }
    if (picture.memory != nullptr) {
        munmap(picture.memory, picture.size);
    }
    if (picture.file >= 0) {
        close(picture.file);
    }
    // Resets file to -1 and every pointer to null, so a second call does nothing and sizePicture
    // sees no pool.
    picture = ShmPicture{};
}
