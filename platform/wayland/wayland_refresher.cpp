#include "platform/wayland/wayland_refresher.h"

#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/core/fault_line.h"
#include "platform/desktop/refresh_pass.h"
#include "platform/desktop/shared_display.h"
#include "platform/process/close_signals.h"
#include "platform/process/fault_report.h"
#include "platform/process/program_name.h"
#include "platform/wayland/connection.h"
#include "platform/wayland/frame.h"
#include "platform/wayland/seat.h"
#include "platform/wayland/shm_picture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kRefreshInterval = std::chrono::milliseconds(10);

// The refresh thread's own state; the program's thread touches it only before the thread
// starts (the connection) and after it ends (letting it all go).
struct WaylandScreen {
    Connection connection;
    Seat seat;
    Frame frame;
    ShmPicture picture;
    bool redrawAll;     // the next buffer shows all of itself anew, the black around the picture too
    bool dirty;         // the copy holds what no buffer shown yet does
    bool paletteDirty;  // ... its palette among it
    bool away;          // the user has switched away from the full-screen picture
};

WaylandScreen gWayland;
PageAndPalette gPicture;
std::thread gRefreshThread;

// The picture can no longer be shown: rather than run on with a blank screen, says so in
// one line and ends the process with status 1, at once, from the refresh thread: exit's
// clean-up would race the program's thread.
[[noreturn]] void failToShow(const char* why) {
    char text[300];
    describeFault(text, sizeof text, Fault::NoPicture, why);
    reportFault(text);
    std::_Exit(1);
}

[[noreturn]] void failConnection() {
    char why[160];
    std::snprintf(why, sizeof why, "the Wayland compositor closed the connection (%s)",
                  std::strerror(wl_display_get_error(gWayland.connection.display)));
    failToShow(why);
}

// Shown full screen, and no longer the compositor's active window: the user is at another. A
// new window shows its picture until it hears otherwise: a compositor makes a window
// active only once it has its first picture, and one without a seat may never.
bool switchedAway(const WaylandScreen& screen) {
    return screen.frame.shownFullScreen && screen.frame.beenActive && !screen.frame.active;
}

// Buffers at the window's size in the output's pixels, where size or scale changed.
void fitPicture(WaylandScreen& screen) {
    if (!screen.frame.changed) {
        return;
    }
    screen.frame.changed = false;
    const std::uint32_t scale = frameScale(screen.frame, screen.connection);
    char failure[160];
    if (!sizePicture(screen.picture, screen.connection.shm, devicePixels(screen.frame.logicalWidth, scale),
                     devicePixels(screen.frame.logicalHeight, scale), failure, sizeof failure)) {
        failToShow(failure);
    }
    screen.redrawAll = true;
    screen.paletteDirty = true;
}

// The picture, when something of it is new and the compositor would take it.
void showPicture(WaylandScreen& screen) {
    if (screen.away || !screen.dirty || screen.frame.pendingFrame != nullptr) {
        return;
    }
    const ShmBuffer* buffer = drawPicture(screen.picture, gPicture, screen.paletteDirty);
    if (buffer == nullptr) {
        return;  // both are with the compositor: the next pass tries again
    }
    const Placement& at = screen.picture.placement;
    const BufferArea changed = screen.redrawAll
                                   ? BufferArea{0, 0, screen.picture.width, screen.picture.height}
                                   : BufferArea{at.offsetX, at.offsetY, kScreenWidth * at.scale, kScreenHeight * at.scale};
    showBuffer(screen.frame, buffer->buffer, changed, frameScale(screen.frame, screen.connection));
    screen.dirty = false;
    screen.paletteDirty = false;
    screen.redrawAll = false;
}

// One pass: the requests to close and Alt+Enter that came in, what changed out under the
// lock, then the picture without it. Returns false once closeDisplay has asked the thread
// to end.
bool refreshPass(WaylandScreen& screen) {
    if (screen.frame.failure[0] != 0) {
        failToShow(screen.frame.failure);
    }
    if (screen.frame.closeRequested || takeCloseSignal()) {
        screen.frame.closeRequested = false;
        pushKey(screen.seat.keys, kCloseRequest);
    }
    const bool away = switchedAway(screen);
    // Back from elsewhere: the whole picture again.
    screen.redrawAll = screen.redrawAll || (screen.away && !away);
    screen.away = away;
    const Taken taken = takeChanges(screen.seat.keys, away, screen.redrawAll, gPicture);
    if (taken.stop) {
        return false;
    }
    showPointer(screen.seat, taken.hidePointer);
    if (screen.seat.toggle) {
        screen.seat.toggle = false;
        askForFullScreen(screen.frame, !screen.frame.fullScreen);
    }
    screen.dirty = screen.dirty || screen.redrawAll || !taken.rows.empty() || taken.paletteChanged;
    screen.paletteDirty = screen.paletteDirty || taken.paletteChanged;
    fitPicture(screen);
    showPicture(screen);
    return true;
}

// Takes in the compositor's events until `until`: keys, configurations, buffers given
// back, frames done.
void takeEventsUntil(WaylandScreen& screen, Clock::time_point until) {
    wl_display* display = screen.connection.display;
    for (;;) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                failConnection();
            }
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            failConnection();
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd incoming{wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || poll(&incoming, 1, static_cast<int>(left)) <= 0) {
            wl_display_cancel_read(display);
            if (wl_display_dispatch_pending(display) < 0) {
                failConnection();
            }
            return;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            failConnection();
        }
    }
}

void refreshThread(bool fullScreen) {
    // Named as SDL's refresh thread is named ("disctrail refresh", cut to the 15 characters
    // a thread's name holds), for a person looking at the process's threads.
    pthread_setname_np(pthread_self(), "disctrail refre");
    // Above normal priority where the system lets the process have it, so that the picture
    // keeps its pace beside a busy program; a refusal changes nothing else.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -5);
    WaylandScreen& screen = gWayland;
    char failure[sizeof gShared.failure] = {};
    const bool open = openFrame(screen.frame, screen.connection, fullScreen, programName(), failure, sizeof failure);
    if (open) {
        screen.seat.picture = screen.frame.surface;
    }
    reportOpened(open, failure);
    if (!open) {
        return;
    }
    auto nextPass = Clock::now();
    while (refreshPass(screen)) {
        nextPass += kRefreshInterval;
        const auto now = Clock::now();
        if (nextPass < now) {
            nextPass = now;  // after a stall, keep the interval rather than catch up
        }
        takeEventsUntil(screen, nextPass);
    }
}

RefresherStart startRefreshThread(bool fullScreen, char* failure, std::size_t failureSize) {
    if (!connectToCompositor(gWayland.connection, &gWayland.seat)) {
        return RefresherStart::NotHere;
    }
    try {
        gRefreshThread = std::thread(refreshThread, fullScreen);
    } catch (const std::system_error& error) {
        std::snprintf(failure, failureSize, "no thread to refresh the picture: %s", error.what());
        disconnectFromCompositor(gWayland.connection);
        return RefresherStart::Failed;
    }
    return RefresherStart::Started;
}

// The window and what it holds go before the connection that made them.
void endRefreshThread() {
    gRefreshThread.join();
    WaylandScreen& screen = gWayland;
    freePicture(screen.picture);
    closeFrame(screen.frame);
    releaseSeat(screen.seat);
    wl_display_flush(screen.connection.display);
    disconnectFromCompositor(screen.connection);
    screen = WaylandScreen{};
}

} // namespace

const Refresher kWaylandRefresher = {startRefreshThread, endRefreshThread};
