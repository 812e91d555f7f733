#include "platform/sdl/refresh_thread.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/desktop/refresh_pass.h"
#include "platform/desktop/shared_display.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/video_start.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_events.h"
#include "platform/sdl/window_system.h"

namespace {

constexpr auto kRefreshInterval = std::chrono::milliseconds(10);

// The refresh thread's own state; nothing else touches it.
ScreenWindow gScreen;
PageAndPalette gPicture;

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
    // While switched away, changes wait in the shared page; the return redraws all.
    const Taken taken = takeChanges(incoming.keys, switchedAway(gScreen), gScreen.redrawAll, gPicture);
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

// SDL's thread function; `fullScreenRequested` is non-null where full screen was asked
// for. Reports in gShared.started and gShared.open (with gShared.failure) whether the
// window opened, then runs until gShared.stop.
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
    reportOpened(open, failure);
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

// Made through SDL rather than std::thread: SDL frees what it keeps for its own threads
// (the error text, for one) when they end, and keeps it for the process otherwise.
SDL_Thread* gRefreshThread;

RefresherStart startRefreshThread(bool fullScreen, char* failure, std::size_t failureSize) {
    // Before SDL opens a connection, and while no other thread exists.
    prepareWindowSystem();
    static int fullScreenMark;
    gRefreshThread = SDL_CreateThread(refreshThread, "disctrail refresh", fullScreen ? &fullScreenMark : nullptr);
    if (gRefreshThread == nullptr) {
        std::snprintf(failure, failureSize, "%s", sdlFailure());
        return RefresherStart::Failed;
    }
    return RefresherStart::Started;
}

// Waits for the refresh thread to end, and only then shuts SDL down, freeing its hints
// too: SDL 3 counts a thread not yet waited for as leaked, and says so on standard error.
void endRefreshThread() {
    SDL_WaitThread(gRefreshThread, nullptr);
    gRefreshThread = nullptr;
    SDL_Quit();
}

} // namespace

const Refresher kSdlRefresher = {startRefreshThread, endRefreshThread};
