// The Windows exe as it ships, run under Wine on a private Xvfb with Openbox, driven by
// real key events and judged by real screenshots: it shows the picture; a key, Alt+F4 or
// a close request ends the run with status 0; modifiers alone and Alt+Enter do not; its
// window is titled with the exe's name; and a fault says why in a message box.
//
// Each test has its own X server and its own Wine prefix (a prefix remembers the screen
// it first served), a hard-linked copy of one made once for the whole run, and stops its
// own wineserver by that prefix alone.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "screenshot.h"
#include "x_client.h"
#include "x_server.h"

using namespace std::chrono_literals;

namespace {

// Starting a Windows program under Wine takes seconds, more on a busy machine.
constexpr auto kWindowLimit = 60000ms;
constexpr auto kEndLimit = 10000ms;
// The screen: not 640x480, so the picture shows scaled by 1 in the middle, black around.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr Rect kPicture{(kWidth - 640) / 2, (kHeight - 480) / 2, 640, 480};

// Runs a command to its end, by its PID; its exit status.
int runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
    Launch launch;
    launch.arguments = arguments;
    launch.environment = environment;
    launch.stdoutPath = "/dev/null";
    launch.stderrPath = "/dev/null";
    const pid_t pid = startProcess(launch);
    const ExitResult result = waitForExit(pid, 60000ms);
    if (!result.finished) {
        killAndReap(pid);
    }
    return result.exited ? result.status : -1;
}

class WineTest : public testing::Test {
protected:
    // The X server each test runs on.
    virtual XServer startServer() { return startXvfb(kWidth, kHeight); }
    // Openbox, as on a desktop; without one every window Wine closes costs two seconds.
    virtual bool managesWindows() const { return true; }

    void SetUp() override {
        server = startServer();
        if (managesWindows()) {
            windowManager = startOpenbox(server);
        }
        display = connectTo(server.displayName());
        ASSERT_TRUE(display) << "no connection to " << server.displayName();
        paintWallpaper(display.get());
        // A copy of the prefix made once, its files hard-linked: Wine replaces the
        // registry's files rather than writing into them.
        prefix = makeTemporaryDirectory("disctrail-wine-prefix");
        std::filesystem::copy(WINE_PREFIX_TEMPLATE, prefix,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links |
                                  std::filesystem::copy_options::copy_symlinks);
    }

    void TearDown() override {
        if (program > 0) {
            killAndReap(program);
        }
        // This prefix's wineserver and what it started, and no other prefix's.
        runToEnd({WINESERVER_PATH, "-k"}, wineEnvironment());
        display.reset();
        stopWindowManager(windowManager);
        stopXServer(server);
        std::error_code ignored;
        std::filesystem::remove_all(prefix, ignored);
    }

    std::vector<std::string> wineEnvironment() const {
        std::vector<std::string> environment = environmentWithoutDisplay();
        environment.push_back("DISPLAY=" + server.displayName());
        environment.push_back("WINEPREFIX=" + prefix);
        environment.push_back("WINEDEBUG=-all");
        environment.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
        return environment;
    }

    void start(const std::string& exe = DISCTRAIL_EXE, const std::vector<std::string>& extraEnvironment = {}) {
        Launch launch;
        launch.arguments = {WINE_PATH, exe};
        launch.environment = wineEnvironment();
        launch.environment.insert(launch.environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        stderrPath = makeTemporaryFile("disctrail-wine-stderr");
        launch.stdoutPath = "/dev/null";
        launch.stderrPath = stderrPath;
        program = startProcess(launch);
    }

    // Waits for the program's window to show the picture, as a person would see it.
    void waitForPicture() {
        const WindowWait wait =
            waitForProgramWindow(display.get(), program, kWindowLimit, [&](const ProgramWindow& shown) {
                return shown.width >= 640 && showsDrawing(display.get(), shown);
            });
        ASSERT_TRUE(wait.accepted) << "no picture within " << kWindowLimit.count() << " ms; windows:\n"
                                   << describeWindows(display.get()) << "standard error:\n"
                                   << readFile(stderrPath);
        window = *wait.window;
    }

    ExitResult waitForEnd() {
        const ExitResult result = waitForExit(program, kEndLimit);
        if (result.finished) {
            program = -1;
        }
        return result;
    }

    XServer server;
    WindowManager windowManager;
    DisplayHandle display;
    std::string prefix;
    std::string stderrPath;
    pid_t program = -1;
    ProgramWindow window;
};

TEST_F(WineTest, ShowsThePictureFullScreenScaledWithBlackBorders) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(waitForPicture());
    EXPECT_EQ(window.width, kWidth);
    EXPECT_EQ(window.height, kHeight);
    const Screenshot picture = takeScreenshot(display.get());
    const PixelCounts counts = countPixels(picture, kPicture);
    EXPECT_GT(counts.nonBlackInside, 0);
    EXPECT_EQ(counts.nonBlackOutside, 0) << "drawn outside the picture, first at (" << counts.firstOutsideX << ","
                                         << counts.firstOutsideY << ")";
    EXPECT_EQ(counts.undisplayable, 0) << "a colour beyond the palette's 64 levels a channel: "
                                       << describe(counts.firstUndisplayable);
}

struct EndingInput {
    const char* name;
    std::vector<KeySym> keys;  // none: the window manager's close request
};

void PrintTo(const EndingInput& input, std::ostream* out) { *out << input.name; }

class WineEndingTest : public WineTest, public testing::WithParamInterface<EndingInput> {};

TEST_P(WineEndingTest, EndsTheRunWithStatusZero) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(waitForPicture());
    if (GetParam().keys.empty()) {
        sendCloseRequest(display.get(), window.id);
    } else {
        typeChord(display.get(), GetParam().keys);
    }
    const ExitResult result = waitForEnd();
    EXPECT_TRUE(result.finished && result.exited && result.status == 0)
        << result.describe() << "; standard error:\n"
        << readFile(stderrPath);
}

INSTANTIATE_TEST_SUITE_P(Inputs, WineEndingTest,
                         testing::Values(EndingInput{"LetterA", {XK_a}}, EndingInput{"Escape", {XK_Escape}},
                                         EndingInput{"F5", {XK_F5}}, EndingInput{"Home", {XK_Home}},
                                         EndingInput{"AltF4", {XK_Alt_L, XK_F4}}, EndingInput{"CloseRequest", {}}),
                         [](const testing::TestParamInfo<EndingInput>& info) { return std::string(info.param.name); });

// Shift, Ctrl, Alt, the Windows key and the lock keys alone, then Alt+Enter twice: the
// run goes on, through a window and back to full screen, until a letter ends it. Each
// Alt+Enter is seen on the screen before the next key, so every key before it has been
// taken in by then too.
//
// Without a window manager: under Openbox, Wine's way back from the fixed-size 640x480
// window to full screen came out at 640x480 in the corner in 8 of 23 runs on a quiet
// machine. The window was marked full screen, but Openbox held it to the size hints Wine
// had set for the window (640x480 at least and at most). Windows has no window manager
// between the program and its window, so this is no behaviour of the program's.
class WineWithoutWindowManagerTest : public WineTest {
protected:
    bool managesWindows() const override { return false; }
};

TEST_F(WineWithoutWindowManagerTest, ModifiersAloneAndAltEnterDoNotEndTheRun) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(waitForPicture());
    for (KeySym key : {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Super_L, XK_Caps_Lock, XK_Caps_Lock, XK_Num_Lock,
                       XK_Num_Lock, XK_Scroll_Lock, XK_Scroll_Lock}) {
        typeChord(display.get(), {key});
    }
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    WindowWait wait = waitForProgramWindow(display.get(), program, kWindowLimit, [&](const ProgramWindow& shown) {
        return shown.width == 640 && shown.height == 480 && showsDrawing(display.get(), shown);
    });
    ASSERT_TRUE(wait.accepted) << "Alt+Enter never showed the picture in a 640x480 window; windows:\n"
                               << describeWindows(display.get());
    focusWindow(display.get(), *wait.window);
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    wait = waitForProgramWindow(display.get(), program, kWindowLimit, [&](const ProgramWindow& shown) {
        return shown.width == kWidth && shown.height == kHeight && showsDrawing(display.get(), shown);
    });
    ASSERT_TRUE(wait.accepted) << "the second Alt+Enter never brought full screen back; windows:\n"
                               << describeWindows(display.get());
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForEnd();
    EXPECT_TRUE(result.finished && result.exited && result.status == 0) << result.describe();
}

// Where the monitor offers 640x480 (Xorg on the dummy driver, 1024x768 the desktop's), full
// screen is that mode, the picture filling it; the desktop gets its mode back at the end.
class WineOnXorgTest : public WineTest {
protected:
    XServer startServer() override { return startXorgDummy(); }
};

TEST_F(WineOnXorgTest, FullScreenIsThe640x480ModeWhereTheMonitorOffersIt) {
    ASSERT_EQ(monitorMode(display.get()), (Size{kWidth, kHeight}));
    ASSERT_NO_FATAL_FAILURE(start());
    const ModeWait switched = waitForMonitorMode(display.get(), Size{640, 480}, kWindowLimit);
    ASSERT_TRUE(switched.reached) << "the monitor shows " << describeMode(switched.seen);
    const WindowWait shown = waitForProgramWindow(display.get(), program, kWindowLimit, [&](const ProgramWindow& at) {
        return at.x == 0 && at.y == 0 && at.width == 640 && at.height == 480 && showsDrawing(display.get(), at);
    });
    ASSERT_TRUE(shown.accepted) << "no picture over the whole 640x480 screen; windows:\n"
                                << describeWindows(display.get());
    const PixelCounts counts = countPixels(takeScreenshotOf(display.get(), Rect{0, 0, 640, 480}), Rect{0, 0, 640, 480});
    EXPECT_GT(counts.nonBlackInside, 0);
    EXPECT_EQ(counts.undisplayable, 0) << describe(counts.firstUndisplayable);
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForEnd();
    EXPECT_TRUE(result.finished && result.exited && result.status == 0) << result.describe();
    const ModeWait back = waitForMonitorMode(display.get(), Size{kWidth, kHeight}, kWindowLimit);
    EXPECT_TRUE(back.reached) << "the monitor still shows " << describeMode(back.seen);
}

// The window is titled with the exe's file name less its extension, whatever the name.
TEST_F(WineTest, TheTitleFollowsTheExesName) {
    const std::string renamed = prefix + "/drive_c/Sch\xc3\xb6ne Scheibe \xe2\x97\x8f.exe";
    std::filesystem::copy_file(DISCTRAIL_EXE, renamed);
    ASSERT_NO_FATAL_FAILURE(start(renamed));
    ASSERT_NO_FATAL_FAILURE(waitForPicture());
    EXPECT_EQ(utf8WindowTitle(display.get(), window.id), "Sch\xc3\xb6ne Scheibe \xe2\x97\x8f");
    typeChord(display.get(), {XK_a});
    EXPECT_TRUE(waitForEnd().finished);
}

// Where no display can be opened (here a video driver the exe does not have), the reason
// shows in a message box titled with the program's name, which waits for the person;
// Enter dismisses it, and the run ends with status 1, the same line on standard error.
TEST_F(WineTest, AFaultSaysWhyInAMessageBox) {
    ASSERT_NO_FATAL_FAILURE(start(DISCTRAIL_EXE, {"SDL_VIDEODRIVER=none_such"}));
    const WindowWait wait = waitForProgramWindow(display.get(), program, kWindowLimit, [&](const ProgramWindow& shown) {
        return showsDrawing(display.get(), shown);
    });
    ASSERT_TRUE(wait.accepted) << "no message box; windows:\n" << describeWindows(display.get()) << "standard error:\n"
                               << readFile(stderrPath);
    EXPECT_EQ(utf8WindowTitle(display.get(), wait.window->id), "disctrail");
    focusWindow(display.get(), *wait.window);
    typeChord(display.get(), {XK_Return});
    const ExitResult result = waitForEnd();
    EXPECT_TRUE(result.finished && result.exited && result.status == 1) << result.describe();
    EXPECT_NE(readFile(stderrPath).find("disctrail: cannot open a display: "), std::string::npos)
        << readFile(stderrPath);
}

} // namespace
