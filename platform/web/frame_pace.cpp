#include "platform/web/frame_pace.h"

void startPace(FramePace& pace, double now) {
    pace.due = now;
    pace.resumed = now;
}

double pauseFrame(FramePace& pace, double now, double pauseMs) {
    pace.due += (now - pace.resumed) + pauseMs + kPauseOvershootMs;
    if (pace.due < now - kMostBehindMs) {
        pace.due = now - kMostBehindMs;
    }
    // A frame that needs no yield goes on from this same reading, so the frames' work,
    // summed over a burst, is the burst's real length: the browser's clock is coarse
    // (0.1 ms without cross-origin isolation) and per-frame readings would add its error
    // up frame by frame.
    pace.resumed = now;
    return pace.due - now >= kShortestYieldMs ? pace.due - now : 0.0;
}

void resumePace(FramePace& pace, double now) {
    pace.resumed = now;
}
