/*
 * Sets up and checks the tests that switch real monitors. startServer brings up Xorg on the dummy
 * driver, arranges its monitors, adds Openbox if asked, connects, and records the layout and
 * screen size before any run. expectCleanEnd compares the end of a run against those records.
 * TearDown stops a second run and removes its output files before the base fixture's own teardown.
 */
#include "monitor_fixture.h"

#include <unistd.h>

#include <filesystem>

void MonitorTest::SetUp() {
    // needsXorg is virtual, so a subclass that uses Xwayland runs without root.
    if (needsXorg() && geteuid() != 0) {
        GTEST_SKIP() << "Xorg on the dummy driver needs root here: its wrapper refuses other users "
                        "outside a console";
    }
}

void MonitorTest::TearDown() {
    if (second.pid > 0) {
        killAndReap(second.pid);
    }
    // An empty path means no second run was ever started, so there are no files to remove.
    if (!second.stderrPath.empty()) {
        std::filesystem::remove(second.stdoutPath);
        std::filesystem::remove(second.stderrPath);
    }
    DisctrailTest::TearDown();
}

void MonitorTest::startServer(ProgramMonitor where, Desktop desktop) {
    server = startXorgDummy();
    arrangeMonitors(server, where);
    if (desktop == Desktop::Openbox) {
        windowManager = startOpenbox(server);
    }
    display = connectTo(server.displayName());
    ASSERT_TRUE(display) << "cannot connect to Xorg on " << server.displayName();
    // Read before any run, so the layout holds the desktop's own modes rather than 640x480.
    desktopLayout = readLayout(display.get());
    screenBefore = screenSize(display.get());
}

LayoutWait MonitorTest::expectLayout(const Layout& expected, const std::string& when) {
    const LayoutWait wait = waitForLayout(display.get(), expected, kEndLimit);
    EXPECT_TRUE(wait.reached) << when << ": the monitors are " << describe(wait.seen) << ", not "
                              << describe(expected);
    return wait;
}

void MonitorTest::expectCleanEnd(const std::string& after) {
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << after << ": " << result.describe();
    // Polls up to kEndLimit, since the modes may come back a little after the process has ended.
    expectLayout(desktopLayout, "after the run ended on " + after);
    EXPECT_EQ(describeMode(screenSize(display.get())), describeMode(screenBefore)) << "the X screen's size";
    EXPECT_EQ(programErrors(), "") << "standard error after " << after;
}
