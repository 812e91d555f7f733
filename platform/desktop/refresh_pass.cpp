/*
 * Runs one refresh pass under the display lock. It moves the refresh thread's incoming keys into
 * the shared screen's queue, copies the pointer wish and clears its move request, then copies the
 * changed rectangle of the page and any changed palette levels into the thread's own picture.
 * Finally it resets the change marks. reportOpened records how opening went and wakes openDisplay.
 */
#include "platform/desktop/refresh_pass.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/desktop/display_lock.h"
#include "platform/desktop/shared_display.h"

namespace {

constexpr DirtyRect kWholePage{0, kScreenHeight - 1, 0, kScreenWidth - 1};

} // namespace

Taken takeChanges(KeyQueue& incoming, bool away, bool whole, PageAndPalette& picture) {
    Taken taken{};
    taken.rows = kNothingDrawn;
    DisplayLock lock(gDisplayLock, LockUser::Refresh);
    for (KeyText key = popKey(incoming); !key.empty(); key = popKey(incoming)) {
        pushKey(gShared.screen.keys, key);
    }
    taken.stop = gShared.stop;
    taken.hidePointer = gShared.hidePointer;
    taken.movePointer = gShared.movePointer;
    taken.pointerX = gShared.pointerX;
    taken.pointerY = gShared.pointerY;
    gShared.movePointer = false;
    // Returning before the reset below leaves screen.changed and paletteChanged set, so nothing
    // drawn while away is lost.
    if (away || taken.stop) {
        return taken;
    }
    taken.rows = whole ? kWholePage : gShared.screen.changed;
    // Only what changed is copied.
    if (!taken.rows.empty()) {
        // For example, left 10 and right 19 copy 10 bytes a row, at the same offset in both
        // equally wide pages.
        const std::size_t width = static_cast<std::size_t>(taken.rows.right - taken.rows.left + 1);
        for (std::int32_t row = taken.rows.top; row <= taken.rows.bottom; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + static_cast<std::size_t>(taken.rows.left);
            std::memcpy(picture.page + at, gShared.screen.page + at, width);
        }
    }
    if (gShared.screen.paletteChanged) {
        std::memcpy(picture.levels, gShared.screen.levels, sizeof picture.levels);
        taken.paletteChanged = true;
    }
    gShared.screen.changed = kNothingDrawn;
    gShared.screen.paletteChanged = false;
    return taken;
}

void reportOpened(bool open, const char* failure) {
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        gShared.started = true;
        gShared.screen.open = open;
        std::snprintf(gShared.failure, sizeof gShared.failure, "%s", failure);
    }
    // Notified after the lock is released, when started is already true for the waiting
    // openDisplay.
    gDisplaySignal.notify_all();
}
