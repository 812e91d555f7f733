// How the browser keeps the desktop's pace of frames.
//
// On the desktop each frame ends with a 1 ms sleep. A browser page cannot sleep that
// briefly: without threads its shortest timer is clamped to about 4 ms, which would run
// the animation at a quarter of its speed. So each frame's pause is kept on a clock of
// its own, which advances by the frame's work as measured plus the pause as the desktop
// takes it, and the page gives the browser its turn only when that clock runs ahead of
// the real one. Frames come in short bursts between the browser's refreshes, each burst
// as many frames as the desktop would have run in that time.
#pragma once

// Times in milliseconds, on the page's clock (performance.now).
struct FramePace {
    double due;      // when the last pause would have ended on the desktop
    double resumed;  // when the program last went on from a pause
};

// What a 1 ms sleep takes on the desktop: Linux wakes a sleeper up to its timer slack
// (50 us) late, and the wake-up itself takes a few tens more. The desktop's bare loop of
// 1 ms pauses ran 901-911 times a second (BENCHMARKS.md), 1.1 ms each.
constexpr double kPauseOvershootMs = 0.1;

// At most this far behind, the pace forgets the rest: a hidden page, whose timers the
// browser slows to one a second or one a minute, would otherwise run every missed frame
// in one burst when it is shown again.
constexpr double kMostBehindMs = 1000.0;

// Nor does it yield for less than the browser's shortest timer: a shorter wait would take
// that long anyway.
constexpr double kShortestYieldMs = 4.0;

void startPace(FramePace& pace, double now);

// Counts one frame's work (since the last resume) and a pause of `pauseMs` on the pace's
// clock. Returns how long the program should yield to the browser: until the desktop
// would have woken, where that is at least kShortestYieldMs ahead, and otherwise 0: the
// next frame follows at once.
double pauseFrame(FramePace& pace, double now, double pauseMs);

// The program goes on at `now`, after a pause of pauseFrame's length.
void resumePace(FramePace& pace, double now);
