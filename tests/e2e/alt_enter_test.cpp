// Alt+Enter is never lost: pressed at once after the first picture, while the window
// manager may still be carrying out the full screen the window opened in, and pressed
// again before the switch it asked for is done, the last press wins. An odd number of
// presses ends in a 640x480 window, an even number in full screen, and it stays so; and
// the program knows which, so that the next press switches again.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <sstream>

#include "program_fixture.h"

namespace {

struct Presses {
    const char* name;
    int count;
    Desktop desktop;
};

void PrintTo(const Presses& presses, std::ostream* out) { *out << presses.name; }

class AltEnterTest : public DisctrailTest, public testing::WithParamInterface<Presses> {};

TEST_P(AltEnterTest, TheLastPressWins) {
    const Presses& presses = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(1024, 768, presses.desktop));
    for (int i = 0; i < presses.count; ++i) {
        typeChord(display.get(), {XK_Alt_L, XK_Return});
    }
    const bool windowed = presses.count % 2 == 1;
    const auto asPressed = [&](const ProgramWindow& found) {
        return windowed ? found.width == 640 && found.height == 480
                        : found.x == 0 && found.y == 0 && found.width == 1024 && found.height == 768;
    };
    const std::string wanted = windowed ? "a 640x480 window" : "full screen";
    ASSERT_NO_FATAL_FAILURE(waitForWindow(asPressed, wanted, kEndLimit));
    const double seconds = secondsToWindow;
    // And stays so: a switch carried out late would come within these refreshes.
    expectRunsOn("Alt+Enter " + std::to_string(presses.count) + " times");
    const std::optional<ProgramWindow> after = findProgramWindow(display.get(), program.pid);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(asPressed(*after)) << "the program's window became " << after->width << "x" << after->height << " at ("
                                   << after->x << "," << after->y << ") after " << wanted;

    if (!windowed) {
        // Full screen as the program itself knows it: one more press makes a window.
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        ASSERT_NO_FATAL_FAILURE(waitForWindow(
            [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; },
            "a 640x480 window after one more press", kEndLimit));
    }

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    note(wanted + " " + std::to_string(seconds) + " s after the presses");
}

INSTANTIATE_TEST_SUITE_P(Presses, AltEnterTest,
                         testing::Values(Presses{"OnceBare", 1, Desktop::Bare}, Presses{"TwiceBare", 2, Desktop::Bare},
                                         Presses{"ThriceBare", 3, Desktop::Bare},
                                         Presses{"OnceOpenbox", 1, Desktop::Openbox},
                                         Presses{"TwiceOpenbox", 2, Desktop::Openbox},
                                         Presses{"ThriceOpenbox", 3, Desktop::Openbox}),
                         [](const testing::TestParamInfo<Presses>& info) { return std::string(info.param.name); });

// Alt+Enter pressed for a window while the window manager has yet to carry out the full
// screen asked for by the press before: the window is a window at the end, however late
// the manager carries out the first.
TEST_F(DisctrailTest, AltEnterWhileTheWindowManagerIsSlowToGoFullScreen) {
    server = startXvfb(1024, 768);
    windowManager = startTestWindowManager(server, SLOW_WM_PATH);
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    const auto windowed = [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; };
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    ASSERT_NO_FATAL_FAILURE(waitForWindow(windowed, "a 640x480 window", kEndLimit));

    const Window root = DefaultRootWindow(display.get());
    const Atom hold = XInternAtom(display.get(), "_DISCTRAIL_HOLD", False);
    XChangeProperty(display.get(), root, hold, XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
    XSync(display.get(), False);
    // Each press taken in by the program before the next: the refreshes after it would
    // have ended the run, had it been a letter.
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    expectRunsOn("Alt+Enter to full screen, held by the window manager");
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    expectRunsOn("Alt+Enter back to a window");
    XDeleteProperty(display.get(), root, hold);
    XSync(display.get(), False);

    // The held full screen carried out at last, and the window asked for again.
    const std::optional<double> windowAgain = pollUntil(
        [&] {
            const std::optional<ProgramWindow> found = findProgramWindow(display.get(), program.pid);
            return found.has_value() && windowed(*found);
        },
        kEndLimit);
    ASSERT_TRUE(windowAgain.has_value()) << "no 640x480 window after the held full screen was carried out";
    expectRunsOn("the held full screen carried out");
    const std::optional<ProgramWindow> after = findProgramWindow(display.get(), program.pid);
    ASSERT_TRUE(after.has_value());
    EXPECT_TRUE(windowed(*after)) << "the program's window became " << after->width << "x" << after->height;

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

} // namespace
