// The frames' pace in the browser: as many frames a second as the desktop's 1 ms pauses
// allow, however coarse the browser's timers, and no flood after a page was hidden.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/web/frame_pace.h"

namespace {

// Runs frames of `workMs` each for `seconds` of the page's clock, as the browser would
// hand control back: a yield of w ms returns after max(w, shortest) + late ms, the clock
// read at whole multiples of `grain` ms as a browser without cross-origin isolation gives it.
double framesPerSecond(double workMs, double shortestTimerMs, double lateMs, double grainMs, double seconds) {
    FramePace pace{};
    double now = 1000.0;
    const auto reading = [&] { return std::floor(now / grainMs) * grainMs; };
    startPace(pace, reading());
    long frames = 0;
    while (now < 1000.0 + seconds * 1000.0) {
        now += workMs;
        ++frames;
        const double wait = pauseFrame(pace, reading(), 1);
        if (wait > 0) {
            now += std::max(wait, shortestTimerMs) + lateMs;
            resumePace(pace, reading());
        }
    }
    return frames / seconds;
}

TEST(FramePace, KeepsTheDesktopsPaceWhateverTheBrowsersTimers) {
    struct Case {
        double workMs, shortestTimerMs, lateMs, grainMs;
    };
    const Case cases[] = {
        {0.01, 4, 0, 0.001},  // a clamped timer, exact clock
        {0.01, 4, 1.5, 0.1},  // late timers, a coarse clock
        {0.01, 16, 3, 0.1},   // timers only at the browser's frames
        {0.2, 4, 0.7, 0.1},   // a slower machine's frames
    };
    for (const Case& c : cases) {
        // A frame takes its work and a pause as the desktop takes it.
        const double expected = 1000.0 / (c.workMs + 1 + kPauseOvershootMs);
        const double got = framesPerSecond(c.workMs, c.shortestTimerMs, c.lateMs, c.grainMs, 20);
        EXPECT_NEAR(got, expected, expected * 0.01)
            << "work " << c.workMs << " ms, timers " << c.shortestTimerMs << "+" << c.lateMs << " ms";
    }
}

TEST(FramePace, YieldsOnlyWhenAheadByTheShortestTimer) {
    FramePace pace{};
    startPace(pace, 0);
    // Three frames of no work put the pace 3.3 ms ahead: not yet worth a yield.
    EXPECT_EQ(pauseFrame(pace, 0, 1), 0);
    EXPECT_EQ(pauseFrame(pace, 0, 1), 0);
    EXPECT_EQ(pauseFrame(pace, 0, 1), 0);
    // The fourth, 4.4 ms ahead, yields until then.
    EXPECT_NEAR(pauseFrame(pace, 0, 1), 4 * (1 + kPauseOvershootMs), 1e-9);
}

TEST(FramePace, CatchesUpAtMostTheLimitAfterAHiddenPage) {
    FramePace pace{};
    startPace(pace, 0);
    while (pauseFrame(pace, 0, 1) == 0) {
    }
    // The yield ends a minute later, as a hidden page's timers do: the frames that follow
    // without a yield are no more than kMostBehindMs of frames.
    double now = 60000;
    resumePace(pace, now);
    long frames = 0;
    while (pauseFrame(pace, now, 1) == 0) {
        ++frames;
        now += 0.001;
    }
    const double framesInLimit = kMostBehindMs / (1 + kPauseOvershootMs);
    EXPECT_NEAR(frames, framesInLimit, framesInLimit * 0.01);
}

} // namespace
