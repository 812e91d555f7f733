// A window made smaller than the picture, as a tiling window manager or a person with a
// mouse may make it: the picture's middle shows in it, on a true-colour screen and on an
// 8-bit one, and the run goes on and ends on a key with status 0.
#include <X11/keysym.h>

#include "program_fixture.h"

namespace {

struct Smaller {
    const char* name;
    int depth;
    int width;
    int height;
};

void PrintTo(const Smaller& smaller, std::ostream* out) { *out << smaller.name; }

class SmallWindowTest : public DisctrailTest, public testing::WithParamInterface<Smaller> {};

TEST_P(SmallWindowTest, ShowsThePicturesMiddleAndRunsOn) {
    const Smaller& smaller = GetParam();
    server = startXvfb(1024, 768, smaller.depth);
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    ASSERT_NO_FATAL_FAILURE(waitForWindow(
        [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; }, "a 640x480 window",
        kEndLimit));
    XResizeWindow(display.get(), window.id, static_cast<unsigned>(smaller.width), static_cast<unsigned>(smaller.height));
    XSync(display.get(), False);
    ProgramWindow resized{};
    const WindowWait wait = waitForProgramWindow(display.get(), program.pid, kEndLimit, [&](const ProgramWindow& found) {
        return found.width == smaller.width && found.height == smaller.height;
    });
    ASSERT_TRUE(wait.accepted) << "the window never took the size " << smaller.width << "x" << smaller.height;
    resized = *wait.window;

    // The trail crosses the picture's middle within a few seconds of the run.
    long drawn = 0;
    const std::optional<double> shown = pollUntil(
        [&] {
            const Screenshot inside =
                takeScreenshotOf(display.get(), {resized.x, resized.y, resized.width, resized.height});
            drawn = countPixels(inside, {0, 0, inside.width, inside.height}).nonBlackInside;
            return drawn > 100;
        },
        3 * kEndLimit);
    EXPECT_TRUE(shown) << "the " << smaller.width << "x" << smaller.height << " window shows " << drawn
                       << " drawn pixels";
    expectStillRunning("the window made smaller");

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, SmallWindowTest,
                         testing::Values(Smaller{"Shorter8", 8, 640, 400}, Smaller{"Narrower8", 8, 400, 480},
                                         Smaller{"Smaller8", 8, 320, 240}, Smaller{"Shorter24", 24, 640, 400},
                                         Smaller{"Narrower24", 24, 400, 480}),
                         [](const testing::TestParamInfo<Smaller>& info) { return std::string(info.param.name); });

} // namespace
