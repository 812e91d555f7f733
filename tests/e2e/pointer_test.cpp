// The pointer is hidden over the picture while the program runs, full screen and in a
// window: the cursor the X server shows while the pointer rests there has no visible pixel.
// And the display moves it where it is asked to, which only a client of its own asks.
// gtest first: X's None macro would break its headers.
#include "program_fixture.h"

#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <thread>

namespace {

// Pixels of the cursor image the server shows now whose alpha is not zero.
int visibleCursorPixels(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        return -1;
    }
    int visible = 0;
    for (int i = 0; i < image->width * image->height; ++i) {
        visible += (image->pixels[i] >> 24) != 0;
    }
    XFree(image);
    return visible;
}

class PointerTest : public DisctrailTest, public testing::WithParamInterface<bool> {};

TEST_P(PointerTest, IsHiddenOverThePicture) {
    const bool fullScreen = GetParam();
    ASSERT_NO_FATAL_FAILURE(startOnXvfb(1024, 768));
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(XFixesQueryExtension(display.get(), &eventBase, &errorBase)) << "the server has no XFixes";
    if (!fullScreen) {
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        ASSERT_NO_FATAL_FAILURE(waitForWindow(
            [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; }, "a 640x480 window",
            kEndLimit));
    }
    // Beside a window the server's own cursor shows: what is seen over the picture is the
    // program's doing, not a cursor that shows nowhere.
    int beside = -1;
    if (!fullScreen) {
        XWarpPointer(display.get(), None, DefaultRootWindow(display.get()), 0, 0, 0, 0, 1023, 767);
        XSync(display.get(), False);
        beside = visibleCursorPixels(display.get());
        EXPECT_GT(beside, 0) << "no cursor beside the window, where the program does not hide it";
    }

    // The program hides the pointer when its window is up; the refresh that follows applies it.
    XWarpPointer(display.get(), None, window.id, 0, 0, 0, 0, window.width / 2, window.height / 2);
    XSync(display.get(), False);
    int overPicture = -1;
    const std::optional<double> hidden =
        pollUntil([&] { return (overPicture = visibleCursorPixels(display.get())) == 0; }, kEndLimit);
    EXPECT_TRUE(hidden) << overPicture << " visible cursor pixels with the pointer over the picture";

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.finished && result.exited && result.status == 0) << result.describe();
    note("visible cursor pixels: " + std::to_string(overPicture) + " over the picture" +
         (fullScreen ? std::string() : ", " + std::to_string(beside) + " beside it"));
}

INSTANTIATE_TEST_SUITE_P(Screens, PointerTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "FullScreen" : "Window");
                         });

class PointerMoveTest : public DisctrailTest {};

TEST_F(PointerMoveTest, GoesToThePagesPointItIsAskedFor) {
    server = startXvfb(1024, 768);
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    Launch launch;
    launch.arguments = {POINTER_CLIENT_PATH};
    launch.environment = environmentWithoutDisplay();
    launch.environment.push_back("DISPLAY=" + server.displayName());
    program.stdoutPath = launch.stdoutPath = makeTemporaryFile("pointer-client-stdout");
    program.stderrPath = launch.stderrPath = makeTemporaryFile("pointer-client-stderr");
    program.pid = startProcess(launch);

    const WindowWait wait = waitForProgramWindow(display.get(), program.pid, kWindowLimit, [](const ProgramWindow& found) {
        return found.viewable && found.width == 640 && found.height == 480;
    });
    ASSERT_TRUE(wait.accepted) << "the client's window never showed";
    // A 640x480 window shows the page at its own size.
    const int wantedX = wait.window->x + 160;
    const int wantedY = wait.window->y + 120;
    std::string seen;
    const std::optional<double> there = pollUntil(
        [&] {
            Window root = None, child = None;
            int x = 0, y = 0, windowX = 0, windowY = 0;
            unsigned mask = 0;
            XQueryPointer(display.get(), DefaultRootWindow(display.get()), &root, &child, &x, &y, &windowX, &windowY,
                          &mask);
            seen = std::to_string(x) + "," + std::to_string(y);
            return x == wantedX && y == wantedY;
        },
        kEndLimit);
    EXPECT_TRUE(there) << "the pointer is at " << seen << ", not at " << wantedX << "," << wantedY;

    focusWindow(display.get(), *wait.window);
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

} // namespace
