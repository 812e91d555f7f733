// However a run ends, the monitor it switched gets its own mode back, and no record of a
// switch is left where nothing is switched: the run's whole process group killed at any
// moment of its start or while switched (a shell's kill -9 %1), stopped (Ctrl+Z) and then
// the run alone killed, with or without a SIGTERM to each of its processes first (a
// `pkill -f`, which the stopped run does not heed yet and its guardian ignores), hung up
// (a closed terminal) or interrupted (Ctrl+C). And a mode the user sets on the monitor
// while a run holds the switch is theirs: however the run then ends, it stays.
#include <X11/keysym.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <thread>

// The fixture first: it brings in Google Test before Xlib's macros.
#include "monitor_fixture.h"

namespace {

// Moments of a run's start, each one a person or the server can tell.
enum class Moment {
    Exec,          // the program's own executable runs
    HandlerIn,     // it catches SIGTERM: its close signals are watched
    LeaseStands,   // its guardian's lease stands on the server
    WindowShown,   // its window shows the animation
    Switched,      // its monitor shows 640x480
};

struct GroupSignal {
    const char* name;
    Moment moment;
    int signal;          // sent to the run's process group
    int thenToEvery;     // once the run has stopped, this to each of its processes (0: none)
    bool thenKillRun;    // once the run has stopped, SIGKILL to the run alone
};

void PrintTo(const GroupSignal& row, std::ostream* out) { *out << row.name; }

class GroupSignalTest : public MonitorTest, public testing::WithParamInterface<GroupSignal> {
protected:
    // Waits for the moment; false, with a failure, where the run ended or it never came.
    bool waitForMoment(Moment moment) {
        const std::string executable = std::filesystem::weakly_canonical(programPath()).string();
        const auto look = [&](const std::function<bool()>& reached, const char* what) {
            // Every quarter of a millisecond: close enough to catch the early moments; and
            // no longer than a first window may take, should the moment never come.
            const auto deadline = std::chrono::steady_clock::now() + kWindowLimit;
            while (!reached()) {
                if (waitForExit(program.pid, 0ms).finished) {
                    program.pid = -1;
                    ADD_FAILURE() << "the run ended before " << what;
                    return false;
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    ADD_FAILURE() << "the run went on " << kWindowLimit.count() << " ms without " << what;
                    return false;
                }
                std::this_thread::sleep_for(250us);
            }
            return true;
        };
        switch (moment) {
        case Moment::Exec:
            return look([&] { return executableOf(program.pid) == executable; }, "its executable ran");
        case Moment::HandlerIn:
            return look([&] { return catchesSignal(program.pid, SIGTERM); }, "its handler was in");
        case Moment::LeaseStands:
            return pollUntil([&] { return leaseStands(display.get()); }, kWindowLimit).has_value();
        case Moment::WindowShown:
            waitForWindow([](const ProgramWindow&) { return true; }, "shown");
            return !HasFailure();
        case Moment::Switched:
            waitForWindow([](const ProgramWindow&) { return true; }, "shown");
            return !HasFailure() && expectLayout(programLayout(), "full screen").reached;
        }
        return false;
    }
};

TEST_P(GroupSignalTest, EveryMonitorEndsAsItBeganAndNoRecordIsLeft) {
    const GroupSignal& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    // The signals are the kernel's to deliver, as in the program as shipped.
    program = startDisctrail(server.displayName(), sanitizerEnvironment({.kernelSignals = true}));
    const pid_t pid = program.pid;
    const std::string marker = program.marker;
    ASSERT_TRUE(waitForMoment(row.moment)) << row.name << ": the moment never came";
    ASSERT_EQ(kill(-pid, row.signal), 0) << "the run's process group";

    if (row.thenKillRun) {
        ASSERT_TRUE(pollUntil([&] { return processState(pid) == 'T'; }, kEndLimit)) << "the run never stopped";
        const std::vector<pid_t> processes = processesRunning(programPath(), marker);
        for (pid_t other : processes) {
            EXPECT_TRUE(other == pid || processState(other) != 'T') << "process " << other << " stopped with the run";
        }
        // As `pkill -f` would: the guardian's command line is the program's too.
        if (row.thenToEvery != 0) {
            ASSERT_EQ(processes.size(), 2u) << "the run and its guardian";
            for (pid_t other : processes) {
                kill(other, row.thenToEvery);
            }
        }
        ASSERT_EQ(kill(pid, SIGKILL), 0);
    }
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    if (row.signal == SIGHUP || row.signal == SIGINT) {
        // Close requests: the run ends as on a key.
        EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    } else {
        EXPECT_TRUE(!result.exited && result.signal == SIGKILL) << result.describe();
    }
    // Whatever was left to give back, the guardian gives back, and then ends.
    EXPECT_TRUE(pollUntil([&] { return processesRunning(programPath(), marker).empty(); }, kEndLimit))
        << "the run's guardian still runs";
    const LayoutWait back = expectLayout(desktopLayout, std::string("after ") + row.name);
    EXPECT_FALSE(modeRecordStands(display.get())) << "a record stands where nothing is switched";
    note(std::string(row.name) + ": the run " + result.outcome() + "; every monitor as it began " +
         std::to_string(back.seconds) + " s after its end");
}

INSTANTIATE_TEST_SUITE_P(
    Endings, GroupSignalTest,
    testing::Values(GroupSignal{"KilledAtExec", Moment::Exec, SIGKILL, 0, false},
                    GroupSignal{"KilledWithItsHandlerIn", Moment::HandlerIn, SIGKILL, 0, false},
                    GroupSignal{"KilledWithItsLeaseStanding", Moment::LeaseStands, SIGKILL, 0, false},
                    GroupSignal{"KilledWithItsWindowShown", Moment::WindowShown, SIGKILL, 0, false},
                    GroupSignal{"KilledWhileSwitched", Moment::Switched, SIGKILL, 0, false},
                    GroupSignal{"StoppedThenTheRunKilled", Moment::Switched, SIGTSTP, 0, true},
                    GroupSignal{"StoppedThenAllTerminatedThenTheRunKilled", Moment::Switched, SIGTSTP, SIGTERM, true},
                    GroupSignal{"HungUpWhileSwitched", Moment::Switched, SIGHUP, 0, false},
                    GroupSignal{"InterruptedWhileSwitched", Moment::Switched, SIGINT, 0, false}),
    [](const testing::TestParamInfo<GroupSignal>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------
// The user sets the switched monitor's mode while the run holds it; the run then leaves
// full screen, or ends on a key, or is killed and its guardian gives back what is left.

enum class Leaving { AltEnterThenKey, Key, Killed };

struct UsersMode {
    const char* name;
    Leaving leaving;
};

void PrintTo(const UsersMode& row, std::ostream* out) { *out << row.name; }

class UsersModeTest : public MonitorTest, public testing::WithParamInterface<UsersMode> {};

TEST_P(UsersModeTest, AModeTheUserSetsDuringTheRunStays) {
    const UsersMode& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startServer(ProgramMonitor::Right));
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
    expectLayout(programLayout(), "full screen");
    runXrandr(server, {"--output", kProgramOutput, "--mode", "800x600"});
    const Layout users = withMode(desktopLayout, kProgramOutput, 800, 600);
    expectLayout(users, "the user's mode set");
    // The program has heard of the change, and the picture goes on on the monitor as it is.
    expectRunsOn("the user's mode set");

    const pid_t pid = program.pid;
    const std::string marker = program.marker;
    if (row.leaving == Leaving::AltEnterThenKey) {
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow& found) { return found.width == 640; },
                                              "a 640x480 window", kEndLimit));
        expectRunsOn("Alt+Enter");
        EXPECT_EQ(describe(readLayout(display.get())), describe(users)) << "after Alt+Enter";
    }
    if (row.leaving == Leaving::Killed) {
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        waitForProgramExit();
    } else {
        typeChord(display.get(), {XK_a});
        const ExitResult result = waitForProgramExit();
        EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    }
    EXPECT_TRUE(pollUntil([&] { return processesRunning(programPath(), marker).empty(); }, kEndLimit))
        << "the run's guardian still runs";
    EXPECT_EQ(describe(readLayout(display.get())), describe(users)) << "after the run";
    EXPECT_FALSE(modeRecordStands(display.get())) << "a record outlived the run";
    EXPECT_EQ(programErrors(), "");
}

INSTANTIATE_TEST_SUITE_P(Leavings, UsersModeTest,
                         testing::Values(UsersMode{"AltEnterThenKey", Leaving::AltEnterThenKey},
                                         UsersMode{"Key", Leaving::Key}, UsersMode{"Killed", Leaving::Killed}),
                         [](const testing::TestParamInfo<UsersMode>& info) { return std::string(info.param.name); });

} // namespace
