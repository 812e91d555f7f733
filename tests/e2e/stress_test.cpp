// The program under a storm of input: ten thousand keys as fast as XTest sends them, and
// Alt+Enter fifty times with the focus going elsewhere and back between. It keeps running
// through keys that end nothing, ends on a key with status 0, and its picture comes out
// right. (What a burst costs in memory is a benchmark figure: bench/measure_display
// --key-burst. The program's own bound, its key queue, is tested in key_queue_test.cpp.)

// gtest first: X's None macro would break its headers.
#include "program_fixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace {

// ---------------------------------------------------------------------------------
// Ten thousand keys in a burst.

constexpr int kBurstKeys = 10000;

struct Burst {
    const char* name;
    std::vector<KeySym> keys; // pressed and released in turn, round and round
    bool endsRun;             // the first of them ends the run
};

void PrintTo(const Burst& burst, std::ostream* out) { *out << burst.name; }

class KeyBurstTest : public DisctrailTest, public testing::WithParamInterface<Burst> {};

TEST_P(KeyBurstTest, EndsWithStatusZero) {
    const Burst& burst = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(640, 480));

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    sendKeyBurst(display.get(), burst.keys, kBurstKeys);
    const double sending = std::chrono::duration<double>(Clock::now() - start).count();

    if (!burst.endsRun) {
        // Every one of them read, then the same again.
        expectRunsOn(std::to_string(kBurstKeys) + " " + burst.name);
        ASSERT_FALSE(HasFailure());
        sendKeyBurst(display.get(), burst.keys, kBurstKeys);
        expectRunsOn(std::to_string(2 * kBurstKeys) + " " + burst.name);
        ASSERT_FALSE(HasFailure());
        typeChord(display.get(), {XK_a});
    }

    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe() << "; standard error:\n"
                                                     << programErrors();
    std::ostringstream measured;
    measured << burst.name << ": " << kBurstKeys << " presses and releases sent in " << sending << " s; "
             << result.describe() << " after the last burst";
    note(measured.str());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyBurstTest,
    testing::Values(Burst{"Letters", {XK_a, XK_b, XK_c, XK_d, XK_e, XK_f, XK_g, XK_h, XK_i, XK_j, XK_k, XK_l,
                                      XK_m, XK_n, XK_o, XK_p, XK_q, XK_r, XK_s, XK_t, XK_u, XK_v, XK_w, XK_x,
                                      XK_y, XK_z},
                          true},
                    // Keys that end nothing go through the same queue of window-system events.
                    Burst{"ShiftAlone", {XK_Shift_L}, false}),
    [](const testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// Alt+Enter fifty times, the focus elsewhere and back between.

constexpr int kToggles = 50;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool isFullScreen(const ProgramWindow& found) {
    return found.x == 0 && found.y == 0 && found.width == kScreenWidth && found.height == kScreenHeight;
}
bool isPictureWindow(const ProgramWindow& found) { return found.width == 640 && found.height == 480; }

// Activates the program's window until it shows in the wanted state, for up to kEndLimit.
// SDL minimises a full-screen window that loses the focus under a window manager, and
// may do so even after the focus has come back: each time the window is found hidden
// it is activated again, as a person clicks on its taskbar entry again. Returns the
// number of times it was found hidden.
int bringBack(Display* display, pid_t pid, Window window, bool (*wanted)(const ProgramWindow&)) {
    using Clock = std::chrono::steady_clock;
    int hidden = 0;
    bool wasViewable = true;
    Clock::time_point activated{};
    const Clock::time_point deadline = Clock::now() + kEndLimit;
    while (Clock::now() < deadline) {
        XWindowAttributes attributes;
        const bool viewable =
            XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
        hidden += wasViewable && !viewable ? 1 : 0;
        // Once, and again while it stays hidden: a window manager takes a moment to map it.
        if (activated == Clock::time_point{} || (wasViewable && !viewable) ||
            (!viewable && Clock::now() - activated > 300ms)) {
            activateWindow(display, window);
            activated = Clock::now();
        }
        wasViewable = viewable;
        const std::optional<ProgramWindow> found = findProgramWindow(display, pid);
        if (found && wanted(*found) && showsDrawing(display, *found)) {
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    return hidden;
}

class ToggleChurnTest : public DisctrailTest, public testing::WithParamInterface<Desktop> {};

TEST_P(ToggleChurnTest, FiftyTogglesWithFocusChangesLeaveARightPicture) {
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(kScreenWidth, kScreenHeight, GetParam()));
    const Window other = openOtherWindow(display.get(), 0, 0);
    ASSERT_NE(other, 0u) << "the test's own window never became viewable";

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool fullScreen = true;
    int minimised = 0;
    for (int toggle = 0; toggle <= kToggles; ++toggle) {
        // Back to the program, as a person clicks on it or on its taskbar entry; before
        // the first toggle too, as the window manager gives the test's own new window the
        // focus. A window manager may have minimised the program while full screen and
        // away: it comes back as it was.
        minimised +=
            bringBack(display.get(), program.pid, window.id, fullScreen ? isFullScreen : isPictureWindow);
        ASSERT_NO_FATAL_FAILURE(waitForWindow(fullScreen ? isFullScreen : isPictureWindow,
                                              std::string(fullScreen ? "full screen" : "a 640x480 window") +
                                                  " again before Alt+Enter number " + std::to_string(toggle + 1),
                                              kEndLimit));
        if (toggle == kToggles) {
            break;
        }
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        fullScreen = !fullScreen;
        ASSERT_NO_FATAL_FAILURE(waitForWindow(fullScreen ? isFullScreen : isPictureWindow,
                                              std::string(fullScreen ? "full screen" : "a 640x480 window") +
                                                  " after Alt+Enter number " + std::to_string(toggle + 1),
                                              kEndLimit));
        // Away: to the desktop, or to another program's window.
        if (toggle % 4 < 2) {
            focusRootWindow(display.get());
        } else {
            XSetInputFocus(display.get(), other, RevertToPointerRoot, CurrentTime);
            XSync(display.get(), False);
        }
        // How long a person looks away: mostly a glance, now and then long enough for a
        // window manager to minimise the full-screen program. Nothing is waited for here.
        std::this_thread::sleep_for(toggle % 10 == 9 ? 500ms : 20ms);
    }
    const double toggling = std::chrono::duration<double>(Clock::now() - start).count();
    XDestroyWindow(display.get(), other);
    XSync(display.get(), False);

    // An even number of toggles: full screen again, the picture centred at scale 1.
    ASSERT_NO_FATAL_FAILURE(waitForWindow(isFullScreen, "full screen at the end", kEndLimit));
    expectRunsOn(std::to_string(kToggles) + " Alt+Enter");
    ASSERT_FALSE(HasFailure());
    const Rect inside{(kScreenWidth - 640) / 2, (kScreenHeight - 480) / 2, 640, 480};
    const Screenshot picture = takeScreenshot(display.get());
    // The palette turns every frame: a picture that stands still is one no longer refreshed.
    EXPECT_TRUE(pollUntil([&] { return takeScreenshot(display.get()).pixels != picture.pixels; }, kEndLimit))
        << "the picture stands still";
    const PixelCounts counts = countPixels(picture, inside);
    EXPECT_EQ(counts.nonBlackOutside, 0) << "non-black pixels outside the picture at " << describe(inside)
                                         << ", the first at (" << counts.firstOutsideX << ","
                                         << counts.firstOutsideY << ")";
    EXPECT_EQ(countOutside(picture, {0, 0, 0, 0}, kWallpaper), 0) << "wallpaper pixels in full screen";
    EXPECT_GE(counts.nonBlackInside, 1000) << "non-black pixels in the picture";
    EXPECT_EQ(counts.undisplayable, 0) << "pixels with a channel outside the 64 levels, e.g. "
                                       << describe(counts.firstUndisplayable) << " at ("
                                       << counts.firstUndisplayableX << "," << counts.firstUndisplayableY << ")";
    EXPECT_TRUE(commonestColour(picture).colour.isBlack()) << "the background is not black";

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe() << "; standard error:\n"
                                                     << programErrors();
    std::ostringstream measured;
    measured << describe(GetParam()) << ": " << kToggles << " toggles with focus changes in " << toggling
             << " s, minimised " << minimised << " times while away; then " << counts.nonBlackInside
             << " non-black pixels in the picture, " << counts.nonBlackOutside << " outside, "
             << counts.undisplayable << " off-level; then a: " << result.describe();
    note(measured.str());
    keepScreenshotIfFailed(picture, "e2e-toggles-" + describe(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ToggleChurnTest, testing::Values(Desktop::Bare, Desktop::Openbox),
                         [](const testing::TestParamInfo<Desktop>& info) { return describe(info.param); });

} // namespace
