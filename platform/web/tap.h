// What counts as a tap on a touch screen, which ends the run as a key does: one finger put
// down and lifted again where it was. A touch that moves further than a fingertip's
// wobble (a scroll, a swipe), or that a second finger joins (a pinch), is no tap. Plain
// state, fed the browser's touch events by taps.cpp.
//
// The browser may lose a touch's end (a system gesture that takes it over without a
// cancel, a touch begun before the page listened): a touch that starts with no other
// finger on the screen starts a fresh tap whatever came before, so no lost end spoils
// the taps after it.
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

// `fingers` is how many are on the screen now, this one included, as the browser counts
// them: the one count a lost end cannot spoil.
void touchStarted(TouchTrack& track, std::int32_t finger, double x, double y, std::int32_t fingers);
void touchMoved(TouchTrack& track, std::int32_t finger, double x, double y);
// Whether the touch that ends here was a tap. A tap's end is the browser's to forget:
// taps.cpp keeps it from the browser, whose click would follow it onto whatever the
// ended run shows there.
bool touchEnded(TouchTrack& track, std::int32_t finger, double x, double y);
// The browser took the touch over (a system gesture, say): no tap.
void touchCancelled(TouchTrack& track);
