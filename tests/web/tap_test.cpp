// What counts as a tap on a touch screen, which ends the run: a finger down and up where
// it went down; not a swipe, a scroll or a pinch, nor a touch the browser took over.
#include <gtest/gtest.h>

#include <vector>

#include "platform/web/tap.h"

namespace {

enum class Kind { Start, Move, End, Cancel };

struct Touch {
    Kind kind;
    int finger;
    double x;
    double y;
    int fingers = 1;  // on the screen, for a start
};

struct Gesture {
    const char* name;
    std::vector<Touch> touches;
    int taps;
};

const Gesture kGestures[] = {
    {"a tap", {{Kind::Start, 7, 100, 100}, {Kind::End, 7, 100, 100}}, 1},
    {"a tap with a fingertip's wobble", {{Kind::Start, 7, 100, 100}, {Kind::Move, 7, 108, 94}, {Kind::End, 7, 106, 96}}, 1},
    {"a long press, still", {{Kind::Start, 1, 50, 60}, {Kind::Move, 1, 51, 60}, {Kind::End, 1, 51, 60}}, 1},
    {"two taps", {{Kind::Start, 1, 10, 10}, {Kind::End, 1, 10, 10}, {Kind::Start, 2, 300, 10}, {Kind::End, 2, 300, 10}}, 2},
    {"a swipe", {{Kind::Start, 1, 100, 100}, {Kind::Move, 1, 160, 100}, {Kind::End, 1, 160, 100}}, 0},
    {"a swipe that comes back", {{Kind::Start, 1, 100, 100}, {Kind::Move, 1, 100, 200}, {Kind::Move, 1, 100, 101},
                                 {Kind::End, 1, 100, 101}}, 0},
    {"lifted away from where it went down", {{Kind::Start, 1, 100, 100}, {Kind::End, 1, 100, 113}}, 0},
    {"a pinch, the first finger up first", {{Kind::Start, 1, 100, 100}, {Kind::Start, 2, 200, 200, 2},
                                            {Kind::End, 1, 100, 100}, {Kind::End, 2, 200, 200}}, 0},
    {"a pinch, the second finger up first", {{Kind::Start, 1, 100, 100}, {Kind::Start, 2, 200, 200, 2},
                                             {Kind::End, 2, 200, 200}, {Kind::End, 1, 100, 100}}, 0},
    {"two fingers down at once", {{Kind::Start, 1, 100, 100, 2}, {Kind::Start, 2, 200, 200, 2},
                                  {Kind::End, 1, 100, 100}, {Kind::End, 2, 200, 200}}, 0},
    {"taken over by the browser", {{Kind::Start, 1, 100, 100}, {Kind::Cancel, 1, 100, 100}, {Kind::End, 1, 100, 100}}, 0},
    {"a tap after a pinch", {{Kind::Start, 1, 100, 100}, {Kind::Start, 2, 200, 200, 2}, {Kind::End, 1, 100, 100},
                             {Kind::End, 2, 200, 200}, {Kind::Start, 3, 50, 50}, {Kind::End, 3, 50, 50}}, 1},
    // The browser lost the first touch's end: each later tap still counts.
    {"taps after a lost end", {{Kind::Start, 1, 100, 100}, {Kind::Start, 2, 300, 300}, {Kind::End, 2, 300, 300},
                               {Kind::Start, 3, 50, 50}, {Kind::End, 3, 50, 50}}, 2},
    {"a tap after a lost end and a lost cancel", {{Kind::Start, 1, 100, 100}, {Kind::Move, 1, 180, 100},
                                                  {Kind::Start, 2, 300, 300}, {Kind::End, 2, 300, 300}}, 1},
    // A finger already on the screen when the page began to listen: its start was never
    // seen, but the browser counts it.
    {"a finger already down, a second joins", {{Kind::Start, 2, 300, 300, 2}, {Kind::End, 2, 300, 300},
                                               {Kind::End, 1, 100, 100}}, 0},
    {"a finger already down, lifted, then a tap", {{Kind::End, 1, 100, 100}, {Kind::Start, 2, 300, 300},
                                                   {Kind::End, 2, 300, 300}}, 1},
    {"a finger already down, lifted after a second joined", {{Kind::Start, 2, 300, 300, 2}, {Kind::End, 1, 100, 100},
                                                              {Kind::End, 2, 300, 300}}, 0},
};

class TapTest : public testing::TestWithParam<Gesture> {};

TEST_P(TapTest, CountsOnlyAFingerLiftedWhereItWentDown) {
    TouchTrack track{};
    int taps = 0;
    for (const Touch& touch : GetParam().touches) {
        switch (touch.kind) {
        case Kind::Start: touchStarted(track, touch.finger, touch.x, touch.y, touch.fingers); break;
        case Kind::Move: touchMoved(track, touch.finger, touch.x, touch.y); break;
        case Kind::End: taps += touchEnded(track, touch.finger, touch.x, touch.y) ? 1 : 0; break;
        case Kind::Cancel: touchCancelled(track); break;
        }
    }
    EXPECT_EQ(taps, GetParam().taps) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Gestures, TapTest, testing::ValuesIn(kGestures));

} // namespace
