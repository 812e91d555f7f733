// X errors end a run with one line of the program's own naming the refused request and
// exit status 1, never Xlib's default lines; a refused mode switch is survived, the
// picture shown full screen on the monitor as it is.
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>

#include "program_fixture.h"
#include "platform/x11/errors.h"

namespace {

// The program's environment with the preload that provokes `error` (PROVOKE_X_ERROR).
std::vector<std::string> provoking(const std::string& error) {
    std::vector<std::string> environment = sanitizerEnvironment({.preload = true});
    environment.insert(environment.end(), {"LD_PRELOAD=" PROVOKE_X_ERRORS_PATH, "PROVOKE_X_ERROR=" + error});
    return environment;
}

struct Provoked {
    const char* name;
    const char* error;    // PROVOKE_X_ERROR
    const char* request;  // the request the line must name
};

void PrintTo(const Provoked& provoked, std::ostream* out) { *out << provoked.name; }

class XErrorTest : public DisctrailTest, public testing::WithParamInterface<Provoked> {};

TEST_P(XErrorTest, EndsWithOneLineNamingTheRequestAndStatusOne) {
    const Provoked& provoked = GetParam();
    server = startXvfb(1024, 768);
    program = startDisctrail(server.displayName(), provoking(provoked.error));
    const ExitResult result = waitForProgramExit(kWindowLimit);
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 1) << result.describe();
    const std::string errors = programErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.starts_with("disctrail: ")) << errors;
    EXPECT_NE(errors.find(provoked.request), std::string::npos) << errors;
    EXPECT_EQ(errors.find("X Error of failed request"), std::string::npos) << errors;
    note(errors.substr(0, errors.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Requests, XErrorTest,
                         testing::Values(Provoked{"Core", "core", "X_MapWindow"},
                                         Provoked{"RandR", "randr", "RANDR RRGetCrtcInfo"},
                                         // As the connection the program opens before SDL's
                                         // closes: told by its numbers, the connection gone.
                                         Provoked{"AsAShortConnectionCloses", "closing", "request 8.0: error 3"}),
                         [](const testing::TestParamInfo<Provoked>& info) { return std::string(info.param.name); });

// SDL 3 asks where the window manager's frame around the window is, and the manager may
// have replaced that frame just then: the refusal is no fault of the run's, which goes on
// and ends on a key with status 0, nothing said. Any other window's refusal still is (the
// Core row above).
TEST_F(DisctrailTest, AFrameGoneBeforeSdlAsksAboutItIsNoFault) {
    server = startXvfb(1024, 768);
    programEnvironment = provoking("frame");
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectRunsOn("a frame's refused request");
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

// A request refused in the last moments, its error arriving as SDL closes its connection:
// still one line naming it, status 1, and nothing read from the closed connection (which
// the sanitized and Valgrind runs would report).
TEST_F(DisctrailTest, AnErrorAtTheEndIsNamedOnceBeforeTheConnectionCloses) {
    server = startXvfb(1024, 768);
    programEnvironment = provoking("teardown");
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 1) << result.describe();
    const std::string errors = programErrors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_TRUE(errors.starts_with("disctrail: the X server refused a request: X_MapWindow")) << errors;
    note(errors.substr(0, errors.size() - 1));
}

// The program's own handling of X errors, in this process: a check opened inside another
// ends with its own stop, and the outer one goes on taking the errors of its requests.
TEST_F(DisctrailTest, ErrorChecksNest) {
    server = startXvfb(640, 480);
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    handleXErrors();
    Display* x = display.get();
    expectXErrors(x);
    expectXErrors(x);
    stopExpectingXErrors(x);
    const unsigned long from = nextXRequest(x);
    XMapWindow(x, 0x1fffffff);  // no such window
    EXPECT_EQ(xErrorSince(x, from), BadWindow) << "the outer check did not take its request's error";
    stopExpectingXErrors(x);
}

// A monitor unplugged while the program looks for the one its window is on (a dock, a
// DisplayLink adapter): the lookup's refused request is no fault, and the run goes on,
// ends on a key with status 0, and leaves the monitor's own mode. Where the monitor gone
// is the window's own, the window counts as moved, and its monitor is given back and
// switched again; where it is another, the window's monitor stays switched.
struct GoneMonitor {
    const char* name;
    const char* provoked;
    const char* modesSet; // by the run, in order, until its end
};

void PrintTo(const GoneMonitor& gone, std::ostream* out) { *out << gone.name; }

class GoneMonitorTest : public DisctrailTest, public testing::WithParamInterface<GoneMonitor> {};

TEST_P(GoneMonitorTest, AMonitorGoneDuringTheLookupIsNoFault) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "Xorg on the dummy driver needs root here: its wrapper refuses other users "
                        "outside a console";
    }
    const GoneMonitor& gone = GetParam();
    server = startXorgDummy();
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    const std::optional<Size> desktop = monitorMode(display.get());
    const RemovedAtEnd provokedLog{makeTemporaryFile("disctrail-provoked")};
    std::vector<std::string> environment = provoking(gone.provoked);
    environment.push_back("PROVOKE_X_ERROR_LOG=" + provokedLog.path);
    program = startDisctrail(server.displayName(), environment);
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow& found) { return found.width == 640; },
                                          "full screen at 640x480"));
    // The switch moves the window, and the lookup that follows it meets the gone CRTC.
    EXPECT_TRUE(pollUntil([&] { return readFile(provokedLog.path).find("asked about a gone CRTC\n") != std::string::npos; },
                          kEndLimit))
        << "the lookup never asked about the gone CRTC: " << readFile(provokedLog.path);
    expectRunsOn("a monitor gone during the lookup");
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    EXPECT_EQ(describeMode(monitorMode(display.get())), describeMode(desktop));
    EXPECT_EQ(readFile(provokedLog.path), gone.modesSet);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, GoneMonitorTest,
    testing::Values(GoneMonitor{"TheWindowsOwn", "crtcgone",
                                "set 640x480\nasked about a gone CRTC\nset 1024x768\nset 640x480\nset 1024x768\n"},
                    GoneMonitor{"Another", "othercrtcgone", "set 640x480\nasked about a gone CRTC\nset 1024x768\n"}),
    [](const testing::TestParamInfo<GoneMonitor>& info) { return std::string(info.param.name); });

TEST_F(DisctrailTest, ARefusedModeSwitchLeavesTheMonitorAsItIsAndTheRunGoesOn) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "Xorg on the dummy driver needs root here: its wrapper refuses other users "
                        "outside a console";
    }
    server = startXorgDummy();
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    const std::optional<Size> desktop = monitorMode(display.get());
    const RemovedAtEnd refusalLog{makeTemporaryFile("disctrail-refused-modes")};
    const std::string& refusals = refusalLog.path;
    std::vector<std::string> environment = provoking("mode");
    environment.push_back("PROVOKE_X_ERROR_LOG=" + refusals);
    program = startDisctrail(server.displayName(), environment);
    // Each time the picture comes to the front in full screen, the switch is asked for and
    // refused: the run goes on, full screen on the monitor as it is.
    const auto refusedSwitches = [&] {
        const std::string refused = readFile(refusals);
        return std::count(refused.begin(), refused.end(), '\n');
    };
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow& found) { return found.width == 1024; },
                                          "full screen on the monitor as it is"));
    EXPECT_TRUE(pollUntil([&] { return refusedSwitches() == 1; }, kEndLimit))
        << "switches refused: " << refusedSwitches() << ", not 1";
    // Asked again on the way back from a window: refused again, survived again.
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow& found) { return found.width == 640; }, "a window",
                                          kEndLimit));
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow& found) { return found.width == 1024; },
                                          "full screen again", kEndLimit));
    EXPECT_TRUE(pollUntil([&] { return refusedSwitches() == 2; }, kEndLimit))
        << "switches refused: " << refusedSwitches() << ", not 2";
    expectRunsOn("two refused switches");
    EXPECT_EQ(readFile(refusals), "refused 640x480\nrefused 640x480\n");
    EXPECT_EQ(describeMode(monitorMode(display.get())), describeMode(desktop));

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    EXPECT_EQ(describeMode(monitorMode(display.get())), describeMode(desktop));
}

} // namespace
