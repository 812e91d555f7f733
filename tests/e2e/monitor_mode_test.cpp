// On a real X server whose modes change, with one monitor or two: full screen switches
// the program's monitor alone to 640x480, and every way a run ends, one run or two,
// gives every monitor back its mode and place.
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>

// The fixture first: it brings in Google Test before Xlib's macros.
#include "monitor_fixture.h"

namespace {

// ---------------------------------------------------------------------------------
// Every way a run leaves full screen gives the monitor back, whichever side it is on,
// with or without a window manager, and under Xwayland.

enum class Server {
    XorgDummy,
    Xwayland,  // weston's: modes are emulated for the client that sets them, and for it alone
};

enum class Ending {
    Key,
    AltEnterTwiceThenKey,  // to a window and back to full screen first
    FocusChangeThenKey,    // away to another program's window and back first
};

struct Arrangement {
    Server server;
    ProgramMonitor where;
    Desktop desktop;
    Ending ending;
};

std::string describe(Ending ending) {
    switch (ending) {
    case Ending::Key:
        return "Key";
    case Ending::AltEnterTwiceThenKey:
        return "AltEnterTwiceThenKey";
    case Ending::FocusChangeThenKey:
        return "FocusChangeThenKey";
    }
    return "?";
}

std::string describe(const Arrangement& arrangement) {
    const std::string setting = arrangement.server == Server::Xwayland
                                    ? std::string("Xwayland")
                                    : describe(arrangement.desktop) + describe(arrangement.where);
    return setting + describe(arrangement.ending);
}

class MonitorModeTest : public MonitorTest, public testing::WithParamInterface<Arrangement> {
protected:
    bool needsXorg() const override { return GetParam().server == Server::XorgDummy; }

    // Whether the program's monitor is at 640x480, as far as another client can tell: on
    // Xorg the monitor's mode, the rest of the layout unchanged. Xwayland only emulates
    // modes, for the client that sets them, and its compositor scales that client's window
    // as it sees fit: the program switches nothing there, and no record of a switch ever
    // stands on the root window.
    void expectSwitched(bool switched, const std::string& when) {
        if (GetParam().server == Server::XorgDummy) {
            expectLayout(switched ? programLayout() : desktopLayout, when);
            return;
        }
        EXPECT_FALSE(modeRecordStands(display.get())) << when << ": a record of a switch under Xwayland";
        EXPECT_EQ(describe(readLayout(display.get())), describe(desktopLayout)) << when;
    }
};

TEST_P(MonitorModeTest, OnlyTheProgramsMonitorSwitchesAndEveryEndingGivesItBack) {
    const Arrangement& arrangement = GetParam();
    if (arrangement.server == Server::Xwayland) {
        ASSERT_NO_FATAL_FAILURE(startOnXwayland());
        desktopLayout = readLayout(display.get());
        screenBefore = screenSize(display.get());
    } else {
        ASSERT_NO_FATAL_FAILURE(startServer(arrangement.where, arrangement.desktop));
        ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    }
    expectSwitched(true, "full screen");

    if (arrangement.ending == Ending::AltEnterTwiceThenKey) {
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        expectSwitched(false, "after Alt+Enter to a window");
        ASSERT_NO_FATAL_FAILURE(waitForWindow(
            [](const ProgramWindow& found) { return found.width == 640 && found.height == 480; }, "a 640x480 window",
            kEndLimit));
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        expectSwitched(true, "after Alt+Enter back to full screen");
        ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown", kEndLimit));
    } else if (arrangement.ending == Ending::FocusChangeThenKey) {
        const MonitorState other = arrangement.where == ProgramMonitor::Alone
                                       ? monitorNamed(desktopLayout, desktopLayout.front().output)
                                       : monitorNamed(desktopLayout, "DUMMY1");
        const Window elsewhere = openOtherWindow(display.get(), other.x + 10, other.y + 10);
        ASSERT_NE(elsewhere, 0u) << "the test's own window never became viewable";
        XSetInputFocus(display.get(), elsewhere, RevertToPointerRoot, CurrentTime);
        XSync(display.get(), False);
        expectSwitched(false, "with the focus on another window");
        activateWindow(display.get(), window.id);
        expectSwitched(true, "with the focus back");
        ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown", kEndLimit));
    }

    typeChord(display.get(), {XK_a});
    expectCleanEnd("a key");
    if (arrangement.server == Server::Xwayland) {
        expectSwitched(false, "after the run");
    }
}

std::vector<Arrangement> everyArrangement() {
    std::vector<Arrangement> arrangements;
    const Ending endings[] = {Ending::Key, Ending::AltEnterTwiceThenKey, Ending::FocusChangeThenKey};
    for (Desktop desktop : {Desktop::Bare, Desktop::Openbox}) {
        for (ProgramMonitor where : {ProgramMonitor::Alone, ProgramMonitor::Left, ProgramMonitor::Right}) {
            for (Ending ending : endings) {
                arrangements.push_back(Arrangement{Server::XorgDummy, where, desktop, ending});
            }
        }
    }
    // Weston moves the X focus as its own pointer and keyboard decide, and takes back any
    // focus a client gives behind its back, so no test can move it there as a person does.
    for (Ending ending : {Ending::Key, Ending::AltEnterTwiceThenKey}) {
        arrangements.push_back(Arrangement{Server::Xwayland, ProgramMonitor::Alone, Desktop::Bare, ending});
    }
    return arrangements;
}

INSTANTIATE_TEST_SUITE_P(Layouts, MonitorModeTest, testing::ValuesIn(everyArrangement()),
                         [](const testing::TestParamInfo<Arrangement>& info) { return describe(info.param); });

// ---------------------------------------------------------------------------------
// A window manager that gives a new window no focus: the picture shows, but the user is
// elsewhere, and the monitor stays as it is until the window has the keyboard focus.

TEST_F(MonitorTest, AWindowWithoutTheFocusDoesNotSwitchTheMonitor) {
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    windowManager = startTestWindowManager(server, WITHHOLDING_WM_PATH);
    program = startDisctrail(server.displayName());
    const WindowWait shown = waitForProgramWindow(display.get(), program.pid, kWindowLimit, [&](const ProgramWindow& found) {
        return found.viewable && showsDrawing(display.get(), found);
    });
    ASSERT_TRUE(shown.accepted) << "the program's window never showed the animation";
    window = *shown.window;
    expectRunsOn("shown without the focus");
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    ASSERT_NE(focus, window.id) << "the new window has the focus after all";
    EXPECT_EQ(describe(readLayout(display.get())), describe(desktopLayout)) << "without the focus";

    // The user comes to the window: now it switches.
    focusWindow(display.get(), window);
    expectLayout(programLayout(), "with the focus");
    typeChord(display.get(), {XK_a});
    expectCleanEnd("a key");
}

// ---------------------------------------------------------------------------------
// The full-screen window moved to the other monitor, as a window manager moves it: the
// first monitor gets its mode back, and the one it is on now switches.

TEST_F(MonitorTest, TheSwitchFollowsTheWindowToAnotherMonitor) {
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    runXrandr(server, {"--addmode", "DUMMY1", "640x480"});
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "full screen on " + std::string(kProgramOutput));

    const MonitorState other = monitorNamed(desktopLayout, "DUMMY1");
    XMoveResizeWindow(display.get(), window.id, other.x, other.y, static_cast<unsigned>(other.width),
                      static_cast<unsigned>(other.height));
    XSync(display.get(), False);
    expectLayout(withMode(desktopLayout, "DUMMY1", 640, 480), "the window moved to DUMMY1");
    expectRunsOn("the move");

    typeChord(display.get(), {XK_a});
    expectCleanEnd("a key");
}

// ---------------------------------------------------------------------------------
// Started with standard input, output and error closed, as some launchers and services
// start programs: the guardian still stands (no zombie), the monitor still switches, and
// a key still ends the run with 0 and the mode back.

TEST_F(MonitorTest, StartedWithItsStandardStreamsClosedItSwitchesAndGivesBack) {
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Alone));
    program = startDisctrail(server.displayName(), {}, -1, true);
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown"));
    expectLayout(programLayout(), "full screen");
    EXPECT_EQ(processesRunning(programPath(), program.marker).size(), 2u)
        << "the run and its guardian, neither of them a zombie";
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    expectLayout(desktopLayout, "after the run");
}

// ---------------------------------------------------------------------------------
// A monitor that refuses its own mode back: the run still ends with 0, and the record
// stays, neither the run nor its guardian having given the mode back; the next run puts
// it back before its own switch, and gives the monitor its mode at its end.

TEST_F(MonitorTest, ARefusedRestoreLeavesTheRecordForTheNextRun) {
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Alone));
    std::vector<std::string> environment = sanitizerEnvironment({.preload = true});
    environment.insert(environment.end(), {"LD_PRELOAD=" PROVOKE_X_ERRORS_PATH, "PROVOKE_X_ERROR=restore"});
    programEnvironment = environment;
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "full screen");
    const std::string marker = program.marker;
    typeChord(display.get(), {XK_a});
    const ExitResult refused = waitForProgramExit();
    EXPECT_TRUE(refused.exited && refused.status == 0) << refused.describe();
    EXPECT_EQ(programErrors(), "");
    // The guardian, which the seam refuses too, has tried and gone.
    EXPECT_TRUE(pollUntil([&] { return processesRunning(programPath(), marker).empty(); }, kEndLimit));
    EXPECT_EQ(describe(readLayout(display.get())), describe(programLayout())) << "the mode refused back";
    EXPECT_TRUE(modeRecordStands(display.get())) << "the record went with a mode that was never given back";

    programEnvironment.clear();
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "the next run in full screen");
    typeChord(display.get(), {XK_a});
    const ExitResult next = waitForProgramExit();
    EXPECT_TRUE(next.exited && next.status == 0) << next.describe();
    expectLayout(desktopLayout, "after the next run");
    EXPECT_FALSE(modeRecordStands(display.get()));
}

// ---------------------------------------------------------------------------------
// Two runs at once, on one monitor: the second takes the focus, so the first gives the
// monitor back and the second switches it, never taking the first's 640x480 for the
// desktop's mode. Whichever ends first, and even when the first is killed together with
// its guardian, the desktop's layout is back once both have ended.

enum class Order {
    FirstEndsFirst,
    SecondEndsFirst,
    FirstKilledWithItsGuardian,  // its record is left behind, for the second to find
};

std::string describe(Order order) {
    switch (order) {
    case Order::FirstEndsFirst:
        return "FirstEndsFirst";
    case Order::SecondEndsFirst:
        return "SecondEndsFirst";
    case Order::FirstKilledWithItsGuardian:
        return "FirstKilledWithItsGuardian";
    }
    return "?";
}

class TwoRunsTest : public MonitorTest, public testing::WithParamInterface<Order> {
protected:
    // Ends a run with SIGTERM, as a session manager does: the same clean close as a key,
    // whichever window has the focus.
    void endRun(RunningProgram& run, const std::string& which) {
        ASSERT_EQ(kill(run.pid, SIGTERM), 0);
        const ExitResult result = waitForExit(run.pid, kEndLimit);
        if (!result.finished) {
            killAndReap(run.pid);
        }
        run.pid = -1;
        EXPECT_TRUE(result.exited && result.status == 0) << which << " run: " << result.describe();
        EXPECT_EQ(readFile(run.stderrPath), "") << "standard error of the " << which << " run";
    }

    // SIGKILL to the run and to its guardian, found by the run's mark in its environment.
    // The guardian first, and gone before the run is killed: killed the other way round,
    // or both at once, the guardian may see the run's end first and give the monitor back.
    void killRunAndGuardian(RunningProgram& run) {
        const std::vector<pid_t> processes = processesRunning(programPath(), run.marker);
        ASSERT_EQ(processes.size(), 2u) << "the run and its guardian";
        const pid_t guardian = processes[0] == run.pid ? processes[1] : processes[0];
        kill(guardian, SIGKILL);
        ASSERT_TRUE(pollUntil([&] { return processesRunning(programPath(), run.marker).size() == 1; }, kEndLimit))
            << "the guardian still runs after SIGKILL";
        kill(run.pid, SIGKILL);
        waitForExit(run.pid, kEndLimit);
        run.pid = -1;
        ASSERT_TRUE(pollUntil([&] { return processesRunning(programPath(), run.marker).empty(); }, kEndLimit));
    }
};

TEST_P(TwoRunsTest, TheDesktopsLayoutIsBackAfterBoth) {
    const Order order = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "the first run in full screen");

    if (order == Order::FirstKilledWithItsGuardian) {
        ASSERT_NO_FATAL_FAILURE(killRunAndGuardian(program));
        EXPECT_EQ(describe(readLayout(display.get())), describe(programLayout())) << "with nobody left to restore";
    }
    // The fixture waits for `program`'s window: the second run's stands there meanwhile,
    // the first's in `second`, and both are stopped should the wait fail. Until its own
    // window shows, the first's carries the same title.
    second = program;
    program = startDisctrail(server.displayName());
    const pid_t secondPid = program.pid;
    ASSERT_NO_FATAL_FAILURE(
        waitForWindow([&](const ProgramWindow& found) { return found.owner == secondPid; }, "the second run's, shown"));
    std::swap(program, second);
    expectLayout(programLayout(), "the second run in full screen");

    if (order == Order::SecondEndsFirst) {
        ASSERT_NO_FATAL_FAILURE(endRun(second, "second"));
        ASSERT_NO_FATAL_FAILURE(endRun(program, "first"));
    } else {
        if (order == Order::FirstEndsFirst) {
            ASSERT_NO_FATAL_FAILURE(endRun(program, "first"));
        }
        ASSERT_NO_FATAL_FAILURE(endRun(second, "second"));
    }
    expectLayout(desktopLayout, "both runs ended");
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoRunsTest,
                         testing::Values(Order::FirstEndsFirst, Order::SecondEndsFirst,
                                         Order::FirstKilledWithItsGuardian),
                         [](const testing::TestParamInfo<Order>& info) { return describe(info.param); });

// ---------------------------------------------------------------------------------
// The guardian slow to reach the server: the program switches only once the guardian
// has its lease, so a run killed right after the switch still gets its monitor back. A
// guardian that comes only after the program has stopped waiting for it, or that has
// ended, means no switch at all, then or later; and an ended guardian is no zombie of
// the program's.

struct Race {
    const char* name;
    const char* guardian;  // DELAY_GUARDIAN: milliseconds into the program's wait, "after" it, or gone
    int signal;            // sent once switched; 0: no switch is made, and a key ends the run
};

void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }

class GuardianRaceTest : public MonitorTest, public testing::WithParamInterface<Race> {
protected:
    void TearDown() override {
        MonitorTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(marks, ignored);
    }

    // The guardian's fate, as the row has it, come to pass.
    void waitForTheGuardian(const std::string& guardian) {
        if (guardian == "after") {
            // The program gives up waiting; only then does the guardian reach the server
            // and its lease stand.
            ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(marks + "/gave-up"); }, kEndLimit))
                << "the program never stopped waiting for its guardian";
            ASSERT_TRUE(pollUntil([&] { return leaseStands(display.get()); }, kEndLimit))
                << "the guardian's lease never stood on the server";
        } else {
            ASSERT_TRUE(pollUntil([&] { return processesRunning(programPath(), program.marker).size() == 1; },
                                  kEndLimit))
                << "the guardian still runs";
        }
    }

    std::string marks = makeTemporaryDirectory("disctrail-guardian-marks");
};

// Children of `parent` that have ended and not been reaped.
std::vector<pid_t> zombieChildren(pid_t parent) {
    std::vector<pid_t> zombies;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (processIds(pid).parent == parent && processState(pid) == 'Z') {
            zombies.push_back(pid);
        }
    }
    return zombies;
}

TEST_P(GuardianRaceTest, AMonitorIsSwitchedOnlyUnderTheGuardiansLease) {
    const Race& race = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    std::vector<std::string> environment = sanitizerEnvironment({.preload = true, .kernelSignals = true});
    environment.insert(environment.end(), {"LD_PRELOAD=" DELAY_GUARDIAN_PATH,
                                           std::string("DELAY_GUARDIAN=") + race.guardian,
                                           "DELAY_GUARDIAN_MARKS=" + marks});
    program = startDisctrail(server.displayName(), environment);
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown"));

    if (race.signal == 0) {
        ASSERT_NO_FATAL_FAILURE(waitForTheGuardian(race.guardian));
        // Full screen again after that is a new chance to switch, which the program must
        // not take. Full screen stands at the monitor's top; the window, centred below it.
        for (const bool windowed : {true, false}) {
            typeChord(display.get(), {XK_Alt_L, XK_Return});
            ASSERT_NO_FATAL_FAILURE(
                waitForWindow([&](const ProgramWindow& found) { return (found.y > 0) == windowed; },
                              windowed ? "a centred window" : "full screen again", kEndLimit));
        }
        expectRunsOn("full screen again, the guardian " + std::string(race.guardian));
        EXPECT_EQ(describe(readLayout(display.get())), describe(desktopLayout)) << "with no guardian in time";
        const std::vector<pid_t> zombies = zombieChildren(program.pid);
        EXPECT_TRUE(zombies.empty()) << zombies.size() << " ended children of the program's not reaped";
        typeChord(display.get(), {XK_a});
        expectCleanEnd("a key");
        return;
    }
    const LayoutWait switched = expectLayout(programLayout(), "full screen");
    ASSERT_TRUE(switched.reached);
    const pid_t pid = program.pid;
    ASSERT_EQ(kill(pid, race.signal), 0);
    const LayoutWait restored = expectLayout(desktopLayout, std::string("after ") + race.name);
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.finished && !result.exited && result.signal == race.signal) << result.describe();
    expectNothingLeftBehind(pid, std::nullopt);
    note(std::string(race.name) + ": the monitor back " + std::to_string(restored.seconds) + " s after the signal");
}

INSTANTIATE_TEST_SUITE_P(Delays, GuardianRaceTest,
                         testing::Values(Race{"SIGKILL300msLate", "300", SIGKILL},
                                         Race{"SIGSEGV300msLate", "300", SIGSEGV},
                                         Race{"GuardianTooLate", "after", 0},
                                         Race{"GuardianGoneBeforeItsLease", "gone", 0},
                                         Race{"GuardianGoneAfterItsLease", "gone-later", 0}),
                         [](const testing::TestParamInfo<Race>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The desktop's mode deleted while the program shows 640x480: the monitor gets its
// preferred mode back, the screen grows to hold it where it must, and nothing is said.

class DeletedModeTest : public MonitorTest, public testing::WithParamInterface<int> {};

TEST_P(DeletedModeTest, TheMonitorGetsItsPreferredModeBack) {
    const int signal = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    // A mode of the user's own on the program's monitor; xrandr shrinks the screen to fit.
    runXrandr(server, {"--newmode", "desk", "55.75", "960", "1008", "1104", "1248", "720", "723", "727", "746",
                       "-hsync", "+vsync"});
    runXrandr(server, {"--addmode", kProgramOutput, "desk"});
    runXrandr(server, {"--output", kProgramOutput, "--mode", "desk"});
    desktopLayout = readLayout(display.get());
    ASSERT_EQ(monitorNamed(desktopLayout, kProgramOutput).width, 960) << describe(desktopLayout);

    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "full screen");
    runXrandr(server, {"--delmode", kProgramOutput, "desk"});
    runXrandr(server, {"--rmmode", "desk"});

    // 1024x768 is the dummy monitor's preferred mode.
    const Layout preferred = withMode(desktopLayout, kProgramOutput, 1024, 768);
    if (signal == 0) {
        typeChord(display.get(), {XK_a});
        const ExitResult result = waitForProgramExit();
        EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    } else {
        ASSERT_EQ(kill(program.pid, signal), 0);
        waitForProgramExit();
    }
    expectLayout(preferred, "after the run");
    EXPECT_EQ(programErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, DeletedModeTest, testing::Values(0, SIGKILL),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Key") : std::string("SIGKILL");
                         });

// ---------------------------------------------------------------------------------
// The switched monitor unplugged during the run (a dock or a DisplayLink adapter taken
// away), then plugged back: the run goes on, the other monitor keeps its mode, the
// monitor comes back on its own mode, and the run ends with every monitor as it was and
// no record left.

TEST_F(MonitorTest, AMonitorUnpluggedAndBackLeavesTheRunAndTheOtherMonitorAsTheyWere) {
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "full screen");

    runXrandr(server, {"--output", kProgramOutput, "--off"});
    expectLayout(Layout{monitorNamed(desktopLayout, "DUMMY1")}, "its monitor unplugged");
    expectStillRunning("its monitor unplugged");

    runXrandr(server, {"--output", kProgramOutput, "--auto", "--pos", "1024x0"});
    expectLayout(desktopLayout, "its monitor plugged back");
    expectRunsOn("its monitor plugged back");
    typeChord(display.get(), {XK_a});
    expectCleanEnd("its monitor unplugged and back");
    EXPECT_FALSE(modeRecordStands(display.get())) << "a record stands where nothing is switched";
}

} // namespace
