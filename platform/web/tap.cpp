#include "platform/web/tap.h"

namespace {

bool wandered(const TouchTrack& track, double x, double y) {
    const double dx = x - track.startX;
    const double dy = y - track.startY;
    return dx * dx + dy * dy > kTapSlop * kTapSlop;
}

} // namespace

void touchStarted(TouchTrack& track, std::int32_t finger, double x, double y, std::int32_t fingers) {
    if (fingers > 1) {
        track.spoiled = true;  // a second finger: the gesture is no tap, whichever lifts first
        return;
    }
    // Alone on the screen: whatever the track held was lost on its way.
    track = TouchTrack{true, false, finger, x, y};
}

void touchMoved(TouchTrack& track, std::int32_t finger, double x, double y) {
    if (track.down && finger == track.finger && wandered(track, x, y)) {
        track.spoiled = true;
    }
}

bool touchEnded(TouchTrack& track, std::int32_t finger, double x, double y) {
    if (!track.down) {
        return false;
    }
    if (finger != track.finger) {
        track.spoiled = true;
        return false;
    }
    const bool tapped = !track.spoiled && !wandered(track, x, y);
    track = TouchTrack{};
    return tapped;
}

void touchCancelled(TouchTrack& track) { track = TouchTrack{}; }
