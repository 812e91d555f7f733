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
    // to the next; one that is not stays as it was, look after look, through many of the
    // display's refreshes.
    void expectRefreshing(bool wanted, const std::string& when) {
        constexpr int kStillLooks = 5;
        Screenshot last = middle();
        int still = 0;
        const std::optional<double> seen = pollUntil(
            [&] {
                if (!wanted) {
                    std::this_thread::sleep_for(100ms);
                }
                Screenshot now = middle();
                still = now.pixels == last.pixels ? still + 1 : 0;
                last = std::move(now);
                return wanted ? still == 0 : still >= kStillLooks;
            },
            kEndLimit);
        EXPECT_TRUE(seen) << when << ": the picture " << (wanted ? "is not" : "is still") << " being refreshed";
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
    typeChord(display.get(), {XK_a});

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
