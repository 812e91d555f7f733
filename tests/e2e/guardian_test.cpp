// The mode guardian is a process of its own: started only where the X server has RandR,
// named for what it is, and holding nothing of the program's but its socket to it, so a
// caller waiting for the program's output or pipes to close never waits on the guardian.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>

#include "program_fixture.h"
#include "sockets.h"

namespace {

std::string commandName(pid_t pid) {
    std::string name = readFile("/proc/" + std::to_string(pid) + "/comm");
    return name.substr(0, name.find('\n'));
}

struct GuardianCase {
    const char* name;
    bool randr;
    bool closeRange;  // the system has close_range, or not (as before Linux 5.9)
};

void PrintTo(const GuardianCase& guardianCase, std::ostream* out) { *out << guardianCase.name; }

class GuardianTest : public DisctrailTest, public testing::WithParamInterface<GuardianCase> {};

TEST_P(GuardianTest, RunsOnlyWithRandrAndKeepsNothingOfTheProgramsButItsSocket) {
    const bool randr = GetParam().randr;
    server = randr ? startXvfb(1024, 768) : startXvfb(1024, 768, 24, {"-extension", "RANDR"});
    std::vector<std::string> environment;
    if (!GetParam().closeRange) {
        environment = sanitizerEnvironment({.preload = true});
        environment.push_back("LD_PRELOAD=" NO_CLOSE_RANGE_PATH);
    }
    // A pipe of the caller's, open in the program as a shell's would be.
    int callersPipe[2];
    ASSERT_EQ(pipe2(callersPipe, O_CLOEXEC), 0);
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    program = startDisctrail(server.displayName(), environment, callersPipe[1]);
    close(callersPipe[1]);
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown"));
    struct stat pipeStatus {};
    ASSERT_EQ(fstat(callersPipe[0], &pipeStatus), 0);
    const std::string pipeName = "pipe:[" + std::to_string(pipeStatus.st_ino) + "]";
    close(callersPipe[0]);

    std::vector<pid_t> guardians;
    for (pid_t pid : processesRunning(programPath(), program.marker)) {
        if (pid != program.pid) {
            guardians.push_back(pid);
        }
    }
    // Nor a word from Xlib about a missing RandR, the program's or SDL's.
    EXPECT_EQ(programErrors(), "");
    if (!randr) {
        EXPECT_TRUE(guardians.empty()) << "a guardian where there is no mode to switch";
        return;
    }
    ASSERT_EQ(guardians.size(), 1u);
    const pid_t guardian = guardians.front();
    // A name of its own, which killing the program by its name does not match; and no
    // child of the program's, in a session and process group of its own, which nothing
    // sent to the run's group reaches.
    EXPECT_EQ(commandName(guardian), "mode-guardian");
    const ProcessIds guardianIds = processIds(guardian);
    const ProcessIds programIds = processIds(program.pid);
    EXPECT_NE(guardianIds.parent, program.pid);
    EXPECT_NE(guardianIds.group, programIds.group);
    EXPECT_NE(guardianIds.session, programIds.session);
    EXPECT_EQ(guardianIds.group, guardianIds.session) << "the guardian's group is its session's first";
    EXPECT_NE(guardianIds.session, guardian) << "the guardian leads its session, and a terminal could be its";
    bool programHasPipe = false;
    for (const auto& [fd, what] : descriptorsOf(program.pid)) {
        programHasPipe = programHasPipe || what == pipeName;
    }
    ASSERT_TRUE(programHasPipe) << "the program should have inherited the caller's pipe";
    // Standard input, output and error on /dev/null; then its socket to the program and
    // its own X connection, each known by the process that holds the other end; nothing
    // else.
    const auto holds = [](pid_t pid, const std::string& socket) {
        const std::map<int, std::string> descriptors = descriptorsOf(pid);
        return std::any_of(descriptors.begin(), descriptors.end(), [&](const auto& entry) { return entry.second == socket; });
    };
    int toProgram = 0;
    int toServer = 0;
    const std::map<int, std::string> descriptors = descriptorsOf(guardian);
    for (const auto& [fd, what] : descriptors) {
        if (fd <= 2) {
            EXPECT_EQ(what, "/dev/null") << "the guardian's descriptor " << fd;
            continue;
        }
        std::optional<unsigned> peer;
        if (what.starts_with("socket:[")) {
            peer = peerOf(static_cast<unsigned>(std::stoul(what.substr(8))));
        }
        const std::string otherEnd = peer ? "socket:[" + std::to_string(*peer) + "]" : "";
        const bool inProgram = peer && holds(program.pid, otherEnd);
        const bool inServer = peer && holds(server.pid, otherEnd);
        toProgram += inProgram ? 1 : 0;
        toServer += inServer ? 1 : 0;
        EXPECT_TRUE(inProgram || inServer) << "the guardian keeps descriptor " << fd << ": " << what
                                        << (peer ? ", whose other end neither the program nor the server holds"
                                                 : ", no socket with another end");
    }
    EXPECT_EQ(toProgram, 1) << "sockets to the program";
    EXPECT_EQ(toServer, 1) << "connections to the X server";
    EXPECT_EQ(descriptors.size(), 5u) << "descriptors of the guardian's";
}

INSTANTIATE_TEST_SUITE_P(Servers, GuardianTest,
                         testing::Values(GuardianCase{"WithRandr", true, true},
                                         GuardianCase{"WithoutRandr", false, true},
                                         GuardianCase{"WithRandrWithoutCloseRange", true, false}),
                         [](const testing::TestParamInfo<GuardianCase>& info) { return std::string(info.param.name); });

} // namespace
