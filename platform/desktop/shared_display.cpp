// The display's operations as the animation calls them, on the program's thread: each
// touches only the shared display, under the lock, and never waits for the screen. The
// refresh thread, the refresher's (refresher.h), does the rest.
#include "platform/desktop/shared_display.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/core/display_request.h"
#include "platform/core/fault_line.h"
#include "platform/desktop/display_lock.h"
#include "platform/desktop/refresher.h"
#include "platform/process/close_signals.h"
#include "platform/process/fault_report.h"

std::mutex gDisplayLock;
std::condition_variable gDisplaySignal;
SharedDisplay gShared;

namespace {

// The refresher whose thread runs, from openDisplay until closeDisplay.
const Refresher* gRefresher;

[[noreturn]] void failToOpen(const char* why) {
    char text[400];
    describeFault(text, sizeof text, Fault::NoDisplay, why);
    reportFault(text);
    std::exit(1);
}

} // namespace

void openDisplay(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, std::int32_t pages,
                 bool fullScreen, std::int32_t refreshRate) {
    if (gRefresher != nullptr) {
        return;
    }
    if (!offersPage(width, height, bitsPerPixel, pages, refreshRate)) {
        char text[400];
        describeRefusedRequest(text, sizeof text, width, height, bitsPerPixel, pages, refreshRate);
        reportFault(text);
        std::exit(1);
    }
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        std::memset(&gShared, 0, sizeof gShared);
        clearScreen(gShared.screen);
    }
    char failure[sizeof gShared.failure] = {};
    for (const Refresher* const* refresher = desktopRefreshers(); gRefresher == nullptr; ++refresher) {
        switch ((*refresher)->start(fullScreen, failure, sizeof failure)) {
        case RefresherStart::Started: gRefresher = *refresher; break;
        case RefresherStart::NotHere: break;
        case RefresherStart::Failed: failToOpen(failure);
        }
    }
    bool open = false;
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
        gRefresher->finish();
        gRefresher = nullptr;
        failToOpen(failure);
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
    if (gRefresher == nullptr) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(gDisplayLock);
        gShared.stop = true;
        gShared.screen.open = false;
    }
    gDisplaySignal.notify_all();
    gRefresher->finish();
    gRefresher = nullptr;
}
