// The fixture of the tests that switch real monitors: Xorg on the dummy driver, whose
// modes really change, with its monitors arranged and the layout they make before any
// run; and room for a second run beside the first.
#pragma once

// The fixture first: it brings in Google Test before Xlib's macros.
#include "program_fixture.h"
#include "monitors.h"

// The monitor the program's window opens on.
constexpr char kProgramOutput[] = "DUMMY0";

class MonitorTest : public DisctrailTest {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual bool needsXorg() const { return true; }

    // Xorg on the dummy driver with its monitors arranged, the desktop on it, and the
    // layout they make, before any run. Use under ASSERT_NO_FATAL_FAILURE.
    void startServer(ProgramMonitor where, Desktop desktop = Desktop::Bare);

    // The layout while the program's monitor shows 640x480.
    Layout programLayout() const { return withMode(desktopLayout, kProgramOutput, 640, 480); }

    // Polls until the monitors are as expected; fails naming `when` otherwise.
    LayoutWait expectLayout(const Layout& expected, const std::string& when);

    // The program ended with status 0, every monitor as before the run, the screen its
    // size, and not a word on standard error: no X error line of Xlib's or the program's.
    void expectCleanEnd(const std::string& after);

    Layout desktopLayout;
    Size screenBefore;
    RunningProgram second;
};
