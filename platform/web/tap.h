// What counts as a tap on a touch screen, which ends the run as a key does: one finger put
// down and lifted again where it was. A touch that moves further than a fingertip's
// wobble (a scroll, a swipe), or that a second finger joins (a pinch), is no tap. Plain
// state, fed the browser's touch events by taps.cpp.
#pragma once

#include <cstdint>

// How far a finger may wander, in CSS pixels, and its touch still be a tap.
constexpr double kTapSlop = 12.0;

struct TouchTrack {
    bool down;      // a finger is on the screen
    bool spoiled;   // it moved too far, or another joined it
    std::int32_t finger;
    double startX;
    double startY;
};

// `fingers` is how many are on the screen now, this one included.
void touchStarted(TouchTrack& track, std::int32_t finger, double x, double y, std::int32_t fingers);
void touchMoved(TouchTrack& track, std::int32_t finger, double x, double y);
// Whether the touch that ends here was a tap.
bool touchEnded(TouchTrack& track, std::int32_t finger, double x, double y);
// The browser took the touch over (a system gesture, say): no tap.
void touchCancelled(TouchTrack& track);
