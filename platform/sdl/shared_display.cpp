// The display's operations as the animation calls them, on the program's thread: each
// touches only the shared display, under the lock, and never waits for the screen. The
// refresh thread (refresh_thread.cpp) does the rest.
#include "platform/sdl/shared_display.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/display_request.h"
#include "platform/process/close_signals.h"
#include "platform/process/fault_report.h"
#include "platform/sdl/display_lock.h"
#include "platform/sdl/refresh_thread.h"
#include "platform/sdl/window_system.h"

std::mutex gDisplayLock;
std::condition_variable gDisplaySignal;
SharedDisplay gShared;

namespace {

// Made through SDL rather than std::thread: SDL frees what it keeps for its own threads
// (the error text, for one) when they end, and keeps it for the process otherwise.
SDL_Thread* gRefreshThread;

// Waits for the refresh thread to end, and only then shuts SDL down, freeing its hints
// too: SDL 3 counts a thread not yet waited for as leaked, and says so on standard error.
void endRefreshThread() {
    SDL_WaitThread(gRefreshThread, nullptr);
    gRefreshThread = nullptr;
    SDL_Quit();
}

} // namespace

void openDisplay(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t pages,
                 bool fullScreen, std::int32_t refreshRate) {
    if (gRefreshThread != nullptr) {
        return;
    }
    char text[400];
    if (!offersPage(width, height, bitsPerPixel, pages, refreshRate)) {
        describeRefusedRequest(text, sizeof text, width, height, bitsPerPixel, pages, refreshRate);
        reportFault(text);
        std::exit(1);
    }
    // Before SDL opens a connection, and before the refresh thread exists.
    prepareWindowSystem();
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        std::memset(&gShared, 0, sizeof gShared);
        clearScreen(gShared.screen);
    }
    static int fullScreenMark;
    gRefreshThread = SDL_CreateThread(refreshThread, "disctrail refresh", fullScreen ? &fullScreenMark : nullptr);
    if (gRefreshThread == nullptr) {
        std::snprintf(text, sizeof text, "cannot open a display: %s", sdlFailure());
        reportFault(text);
        std::exit(1);
    }
    bool open = false;
    char failure[sizeof gShared.failure];
    {
        std::unique_lock<std::mutex> lock(gDisplayLock);
        while (!gDisplaySignal.wait_for(lock, std::chrono::milliseconds(20), [] { return gShared.started; })) {
            if (takeCloseSignal()) {
                // Asked to close while the window system has still not shown the window
                // (a window manager that is only starting may never map it). Nothing is
                // on the screen yet; ending the process frees what the server holds for
                // it, and what the window system keeps for the run is given back (on X,
                // by the guardian).
                std::_Exit(0);
            }
        }
        open = gShared.screen.open;
        std::memcpy(failure, gShared.failure, sizeof failure);
    }
    if (!open) {
        endRefreshThread();
        std::snprintf(text, sizeof text, "cannot open a display: %s", failure);
        reportFault(text);
        std::exit(1);
    }
}

void hidePointer(std::int32_t x, std::int32_t y, std::int32_t visible) {
    DisplayLock lock(gDisplayLock, LockUser::Program);
    gShared.hidePointer = visible == 0;
    if (x >= 0) {
        gShared.movePointer = true;
        gShared.pointerX = x;
        gShared.pointerY = y;
    }
}

void setPaletteEntry(std::int32_t index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    DisplayLock lock(gDisplayLock, LockUser::Program);
    setScreenPaletteEntry(gShared.screen, index, red, green, blue);
}

void fillCircle(float x, float y, float radius, std::int32_t colour) {
    // The whole disc under the lock: a refresh never shows part of one.
    DisplayLock lock(gDisplayLock, LockUser::Program);
    fillScreenCircle(gShared.screen, x, y, radius, colour);
}

KeyText pollKey() {
    DisplayLock lock(gDisplayLock, LockUser::Program);
    return takeScreenKey(gShared.screen);
}

// The whole pause, however often a signal interrupts it.
void pauseMs(std::int32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void closeDisplay() {
    if (gRefreshThread == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        gShared.stop = true;
        gShared.screen.open = false;
    }
    gDisplaySignal.notify_all();
    endRefreshThread();
}
