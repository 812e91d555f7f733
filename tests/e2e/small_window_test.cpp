// A window made smaller than the picture, as a tiling window manager or a person with a
// mouse may make it: the picture's middle shows in it, on a true-colour screen and on an
// 8-bit one, and the run goes on and ends on a key with status 0.
#include <X11/keysym.h>

#include <cstdio>
#include <filesystem>

#include "program_fixture.h"

namespace {

struct Smaller {
    const char* name;
    int depth;
    int width;
    int height;
};

void PrintTo(const Smaller& smaller, std::ostream* out) { *out << smaller.name; }

class SmallWindowTest : public DisctrailTest, public testing::WithParamInterface<Smaller> {
protected:
    void TearDown() override {
        DisctrailTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(freezeDirectory, ignored);
    }

    // The animation is held still while the file exists.
    const std::string freezeDirectory = makeTemporaryDirectory("disctrail-freeze");
    const std::string freezeFile = freezeDirectory + "/frozen";
};

// The picture the window shows, cut from the whole page as the 640x480 window showed it:
// `area`'s part of it.
Screenshot cut(const Screenshot& whole, const Rect& area) {
    Screenshot part;
    part.width = area.width;
    part.height = area.height;
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            part.pixels.push_back(whole.at(x, y));
        }
    }
    return part;
}

long differentPixels(const Screenshot& first, const Screenshot& second) {
    if (first.pixels.size() != second.pixels.size()) {
        return -1;
    }
    long different = 0;
    for (std::size_t i = 0; i < first.pixels.size(); ++i) {
        different += first.pixels[i] == second.pixels[i] ? 0 : 1;
    }
    return different;
}

TEST_P(SmallWindowTest, ShowsThePicturesMiddleAndRunsOn) {
    const Smaller& smaller = GetParam();
    server = startXvfb(1024, 768, smaller.depth);
    programEnvironment = sanitizerEnvironment({.preload = true});
    programEnvironment.insert(programEnvironment.end(),
                              {"LD_PRELOAD=" FREEZE_ANIMATION_PATH, "FREEZE_ANIMATION=" + freezeFile});
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    ASSERT_NO_FATAL_FAILURE(waitForWindow(
        [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; }, "a 640x480 window",
        kEndLimit));

    // The trail grows into the middle, where the smaller window will look; then the
    // animation stands still, the whole page on the screen as one frame left it.
    const Rect middle{(640 - smaller.width) / 2, (480 - smaller.height) / 2, smaller.width, smaller.height};
    ASSERT_TRUE(pollUntil(
        [&] { return countPixels(cut(lookAtPicture(), middle), {0, 0, middle.width, middle.height}).nonBlackInside > 1000; },
        kEndLimit))
        << "the trail never reached the middle of the picture";
    std::fclose(std::fopen(freezeFile.c_str(), "w"));
    Screenshot whole = lookAtPicture();
    int still = 0;
    ASSERT_TRUE(pollUntil(
        [&] {
            Screenshot now = lookAtPicture();
            still = now.pixels == whole.pixels ? still + 1 : 0;
            whole = std::move(now);
            return still >= 5;
        },
        kEndLimit))
        << "the picture never stood still";
    ASSERT_EQ(whole.width, 640);
    ASSERT_EQ(whole.height, 480);

    XResizeWindow(display.get(), window.id, static_cast<unsigned>(smaller.width), static_cast<unsigned>(smaller.height));
    XSync(display.get(), False);
    const WindowWait wait = waitForProgramWindow(display.get(), program.pid, kEndLimit, [&](const ProgramWindow& found) {
        return found.width == smaller.width && found.height == smaller.height;
    });
    ASSERT_TRUE(wait.accepted) << "the window never took the size " << smaller.width << "x" << smaller.height;

    // Once the program has redrawn its smaller window, it shows the page's middle.
    const Screenshot expected = cut(whole, middle);
    Screenshot shown;
    const std::optional<double> same = pollUntil(
        [&] {
            shown = lookAtPicture();
            return differentPixels(shown, expected) == 0;
        },
        kEndLimit);
    EXPECT_TRUE(same) << "the " << smaller.width << "x" << smaller.height << " window shows " << shown.width << "x"
                      << shown.height << ", " << differentPixels(shown, expected)
                      << " pixels unlike the middle of the page at " << describe(middle);
    keepScreenshotIfFailed(shown, std::string("e2e-small-") + smaller.name);

    std::remove(freezeFile.c_str());
    expectRunsOn("the window made smaller");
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
