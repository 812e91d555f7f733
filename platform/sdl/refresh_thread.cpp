#include "platform/sdl/refresh_thread.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstring>

#include "platform/sdl/display_lock.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/shared_display.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_events.h"
#include "platform/sdl/window_system.h"

namespace {

constexpr DirtyRect kWholePage{0, kScreenHeight - 1, 0, kScreenWidth - 1};
constexpr auto kRefreshInterval = std::chrono::milliseconds(10);

// The refresh thread's own state; nothing else touches it.
ScreenWindow gScreen;
PageAndPalette gPicture;

// What one pass took from the shared display under the lock.
struct Taken {
    bool stop;
    bool hidePointer;
    bool movePointer;
    std::int32_t pointerX;
    std::int32_t pointerY;
    DirtyRect rows;        // of the page, now in gPicture
    bool paletteChanged;   // the levels, now in gPicture
};

// Under the lock, and only for the microseconds of copying: hands the keys that came in
// to the program, and takes the pointer's wish and what the program changed.
Taken takeChanges(const ScreenWindow& screen, KeyQueue& incoming) {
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
    // While switched away, changes wait in the shared page; the return redraws all.
    if (switchedAway(screen) || taken.stop) {
        return taken;
    }
    taken.rows = screen.redrawAll ? kWholePage : gShared.screen.changed;
    // Only what changed is copied.
    if (!taken.rows.empty()) {
        const std::size_t width = static_cast<std::size_t>(taken.rows.right - taken.rows.left + 1);
        for (std::int32_t row = taken.rows.top; row <= taken.rows.bottom; ++row) {
            const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth + static_cast<std::size_t>(taken.rows.left);
            std::memcpy(gPicture.page + at, gShared.screen.page + at, width);
        }
    }
    if (gShared.screen.paletteChanged) {
        std::memcpy(gPicture.levels, gShared.screen.levels, sizeof gPicture.levels);
        taken.paletteChanged = true;
    }
    gShared.screen.changed = kNothingDrawn;
    gShared.screen.paletteChanged = false;
    return taken;
}

// Without the lock: the pointer, Alt+Enter, the monitor's mode and the picture.
void showChanges(ScreenWindow& screen, const Taken& taken, bool toggle) {
    if (taken.movePointer) {
        movePointerTo(screen, taken.pointerX, taken.pointerY);
    }
    if (taken.hidePointer != screen.pointerHidden) {
        SDL_ShowCursor(taken.hidePointer ? SDL_DISABLE : SDL_ENABLE);
        screen.pointerHidden = taken.hidePointer;
    }
    keepFullScreenAsAsked(screen);
    if (toggle) {
        toggleFullScreen(screen);
        screen.system->followMonitorMode(screen);
        return;  // the new surface arrives with the next pass's events
    }
    screen.system->followMonitorMode(screen);
    // The whole picture, whenever anything of it changed: on true colour the palette
    // changes every frame, so drawing only the rows a disc touched would save nothing.
    if (!switchedAway(screen) && (!taken.rows.empty() || taken.paletteChanged || screen.redrawAll)) {
        screen.presenter->present(screen, gPicture, !taken.rows.empty(), taken.paletteChanged);
        screen.redrawAll = false;
        screen.clearBorders = false;
    }
}

// One pass: events in, what changed out under the lock, then the slow work without it.
// Returns false once closeDisplay has asked the thread to end.
bool refreshPass() {
    IncomingKeys incoming{};
    takeEvents(gScreen, incoming);
    const Taken taken = takeChanges(gScreen, incoming.keys);
    if (taken.stop) {
        return false;
    }
    showChanges(gScreen, taken, incoming.toggle);
    endOnWindowSystemFault();
    return true;
}

// SDL's video only: SDL itself is shut down by the thread that waits for this one. Only
// after openWindow, which chooses the window system.
void closeScreen() {
    const WindowSystem& system = *gScreen.system;
    closeWindow(gScreen);
    system.videoClosing();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Opens SDL's video and the window; false, with the reason and the video shut down, where
// it cannot.
bool openScreen(bool fullScreen, char* failure, std::size_t failureSize) {
    if (!startVideo(failure, failureSize)) {
        return false;
    }
    ignoreUnusedEvents();
    if (!openWindow(gScreen, fullScreen, failure, failureSize)) {
        closeScreen();
        return false;
    }
    return true;
}

} // namespace

int refreshThread(void* fullScreenRequested) {
    const bool fullScreen = fullScreenRequested != nullptr;
    // Above normal priority, so the picture keeps its pace beside a busy program: SDL
    // lowers the thread's nice value where the system lets the process, and otherwise asks
    // the desktop's RealtimeKit to; a refusal changes nothing else. Never a real-time
    // policy, whatever SDL_THREAD_PRIORITY_POLICY says: a stalled refresh must not be
    // able to take a core from the desktop.
    SDL_SetHintWithPriority(SDL_HINT_THREAD_PRIORITY_POLICY, "other", SDL_HINT_OVERRIDE);
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);

    char failure[sizeof gShared.failure] = {};
    const bool open = openScreen(fullScreen, failure, sizeof failure);
    endOnWindowSystemFault();
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        gShared.started = true;
        gShared.screen.open = open;
        std::memcpy(gShared.failure, failure, sizeof failure);
    }
    gDisplaySignal.notify_all();
    if (!open) {
        return 0;
    }

    auto nextPass = std::chrono::steady_clock::now();
    while (refreshPass()) {
        nextPass += kRefreshInterval;
        const auto now = std::chrono::steady_clock::now();
        if (nextPass < now) {
            nextPass = now;  // after a stall, keep the interval rather than catch up
        }
        std::unique_lock<std::mutex> lock(gDisplayLock);
        gDisplaySignal.wait_until(lock, nextPass, [] { return gShared.stop; });
    }
    closeScreen();
    endOnWindowSystemFault();
    return 0;
}
