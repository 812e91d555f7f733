// Switched away from full screen, the picture is not refreshed and keys typed meanwhile
// do not count; back in front, it refreshes again and a key ends the run. With and
// without a window manager, to another window or to the desktop. And with no window
// manager, the window that took the focus stays above the full-screen picture.
#include <X11/keysym.h>

#include <thread>

#include "program_fixture.h"

namespace {

enum class Away {
    OtherWindow,  // another program's window takes the focus
    Desktop,      // the desktop does, as a click on it gives it
};

struct Setting {
    const char* name;
    Desktop desktop;
    Away away;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << setting.name; }

class SwitchedAwayTest : public DisctrailTest {
protected:
    // The middle of the picture, away from the test's own window in the top-left corner.
    Screenshot middle() {
        const Rect area{256, 192, 512, 384};
        return takeScreenshotOf(display.get(), area);
    }

    // The palette rotates every frame, so a picture that is refreshed changes from one look
    // to the next; one that is not stays as it was, look after look. Still is not enough:
    // a refresh thread stalled on a busy machine would stand still too. So the picture
    // counts as not refreshed only where it stays as it was while the display's own thread
    // goes on with its cycles, each of which ends in a sleep, many times over, and the
    // animation's with its frames.
    void expectRefreshing(bool wanted, const std::string& when) {
        constexpr int kStillLooks = 5;
        constexpr long kCyclesWhileStill = 20;  // of the display's thread, 10 ms apart
        constexpr long kFramesWhileStill = 100; // of the animation's, 1 ms apart
        Screenshot last = middle();
        int still = 0;
        std::map<std::string, long> before = threadWakeups(program.pid);
        std::map<std::string, long> after = before;
        const auto grew = [&](const std::string& thread, long least) { return after[thread] - before[thread] >= least; };
        const std::optional<double> seen = pollUntil(
            [&] {
                if (!wanted) {
                    std::this_thread::sleep_for(100ms);
                }
                Screenshot now = middle();
                if (now.pixels == last.pixels) {
                    ++still;
                    after = threadWakeups(program.pid);
                } else {
                    still = 0;
                    before = threadWakeups(program.pid);
                }
                last = std::move(now);
                return wanted ? still == 0
                              : still >= kStillLooks && grew(kRefreshThread, kCyclesWhileStill) &&
                                    grew(kAnimationThread, kFramesWhileStill);
            },
            kEndLimit);
        EXPECT_TRUE(seen) << when << ": the picture " << (wanted ? "is not" : "is still")
                          << " being refreshed, or it stood still while the program did not run on: its display's "
                             "thread slept "
                          << after[kRefreshThread] - before[kRefreshThread] << " times, its animation's "
                          << after[kAnimationThread] - before[kAnimationThread] << " times";
    }

    // The threads by the names they run under: the refresh thread's SDL gives it, cut to
    // the kernel's 15 characters; the animation runs on the process's first.
    const std::string kRefreshThread = "disctrail refre";
    const std::string kAnimationThread = "disctrail";

    // A key typed as a person types it, which X delivers to whichever window has the
    // focus; and the same sent to the program's window itself, which it must not take for
    // a key either while it lacks the focus.
    void typeWhileAway() {
        typeChord(display.get(), {XK_a});
        sendKeyToWindow(display.get(), window.id, XK_a);
    }
};

class FocusTest : public SwitchedAwayTest, public testing::WithParamInterface<Setting> {};

TEST_P(FocusTest, NoRefreshAndNoKeysWhileSwitchedAway) {
    const Setting& setting = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(1024, 768, setting.desktop));
    expectRefreshing(true, "in front");

    Window other = None;
    if (setting.away == Away::OtherWindow) {
        other = openOtherWindow(display.get(), 10, 10);
        ASSERT_NE(other, 0u) << "the test's own window never became viewable";
        XSetInputFocus(display.get(), other, RevertToPointerRoot, CurrentTime);
        XSync(display.get(), False);
    } else {
        focusRootWindow(display.get());
    }
    expectRefreshing(false, "switched away");
    typeWhileAway();

    activateWindow(display.get(), window.id);
    expectRefreshing(true, "back in front");
    expectRunsOn("a key typed while switched away, and back in front");
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FocusTest,
    // Openbox gives the focus straight back to the full-screen window when it goes to the
    // desktop, which no click can reach while the picture covers it. Weston, driven through
    // XTest on its host, moves Xwayland's focus too unevenly for a test to follow.
    testing::Values(Setting{"BareOtherWindow", Desktop::Bare, Away::OtherWindow},
                    Setting{"BareDesktop", Desktop::Bare, Away::Desktop},
                    Setting{"OpenboxOtherWindow", Desktop::Openbox, Away::OtherWindow}),
    [](const testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

// The root window's children, bottom to top: where `window` stands among them.
int stackingIndex(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    int index = -1;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            if (children[i] == window) {
                index = static_cast<int>(i);
            }
        }
        XFree(children);
    }
    return index;
}

class StackingTest : public SwitchedAwayTest {};

TEST_F(StackingTest, WithNoWindowManagerTheWindowGivenTheFocusStaysOnTop) {
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(1024, 768, Desktop::Bare));
    const Window other = openOtherWindow(display.get(), 10, 10);
    ASSERT_NE(other, 0u) << "the test's own window never became viewable";
    XSetInputFocus(display.get(), other, RevertToPointerRoot, CurrentTime);
    XSync(display.get(), False);
    // The picture stops: the program has heard of the focus and acted on it.
    expectRefreshing(false, "the focus on another window");
    EXPECT_GT(stackingIndex(display.get(), other), stackingIndex(display.get(), window.id))
        << "the program's window was raised over the one given the focus";

    activateWindow(display.get(), window.id);
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
}

} // namespace
