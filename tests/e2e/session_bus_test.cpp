// A run starts nothing that outlives it, whatever D-Bus the session has. In a bare X
// session (a server, no desktop) no session bus is known, and libdbus would launch one of
// its own through X, where dbus-x11 is installed: then no bus is launched for the run at
// all. Where the session's bus is known, by its address or at XDG_RUNTIME_DIR/bus, the
// program connects to it as before.
#include <X11/keysym.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "program_fixture.h"

namespace {

enum class Bus {
    Unknown,          // neither DBUS_SESSION_BUS_ADDRESS nor a bus in XDG_RUNTIME_DIR
    Address,          // DBUS_SESSION_BUS_ADDRESS names it, as dbus-run-session and dbus-launch tell
    RuntimeDirectory, // it listens at XDG_RUNTIME_DIR/bus, as a systemd user session's does
};

void PrintTo(Bus bus, std::ostream* out) {
    *out << (bus == Bus::Unknown ? "Unknown" : bus == Bus::Address ? "Address" : "RuntimeDirectory");
}

// The files in `directory` that processes `pids` listen on as sockets, as a bus daemon
// listens on its own: each process's socket descriptors, by their inodes, named in the
// kernel's table of Unix sockets.
std::set<std::string> socketFilesOf(const std::vector<pid_t>& pids, const std::string& directory) {
    std::set<std::string> inodes;
    for (pid_t pid : pids) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
            const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (!error && target.starts_with("socket:[")) {
                inodes.insert(target.substr(8, target.size() - 9));
            }
        }
    }
    std::set<std::string> files;
    std::istringstream table(readFile("/proc/net/unix"));
    table.ignore(1 << 16, '\n');
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path &&
            inodes.contains(inode) && std::filesystem::path(path).parent_path() == directory) {
            files.insert(path);
        }
    }
    return files;
}

// What `dbus-send` prints for one call to the bus daemon at `address`; empty when the
// call fails.
std::string askBus(const std::string& address, const std::vector<std::string>& call) {
    const RemovedAtEnd reply{makeTemporaryFile("disctrail-dbus-reply")};
    Launch launch;
    launch.arguments = {"/usr/bin/dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                        "/org/freedesktop/DBus"};
    launch.arguments.insert(launch.arguments.end(), call.begin(), call.end());
    launch.environment = environmentWithoutDisplay();
    launch.stdoutPath = reply.path;
    launch.stderrPath = "/dev/null";
    const ExitResult result = waitForExit(startProcess(launch), kEndLimit);
    return result.exited && result.status == 0 ? readFile(reply.path) : std::string();
}

// The processes connected to the bus at `address`, by PID, as the bus daemon knows them.
std::set<pid_t> busClients(const std::string& address) {
    std::set<pid_t> clients;
    std::istringstream names(askBus(address, {"org.freedesktop.DBus.ListNames"}));
    for (std::string word; names >> word;) {
        // Each connection's unique name, ":1.N", in quotes.
        if (!word.starts_with("\":")) {
            continue;
        }
        const std::string name = word.substr(1, word.size() - 2);
        std::istringstream reply(askBus(address, {"org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name}));
        std::string type;
        long pid = -1;
        if (reply.ignore(1 << 16, '\n') && reply >> type >> pid && type == "uint32") {
            clients.insert(static_cast<pid_t>(pid));
        }
    }
    return clients;
}

class SessionBusTest : public DisctrailTest, public testing::WithParamInterface<Bus> {
protected:
    void TearDown() override {
        DisctrailTest::TearDown();
        if (busDaemon > 0) {
            terminateAndReap(busDaemon, kEndLimit);
        }
        std::filesystem::remove_all(runtimeDirectory);
    }

    // A session bus daemon of the test's own, listening at `runtimeDirectory`/bus.
    void startBus() {
        busAddress = "unix:path=" + runtimeDirectory + "/bus";
        Launch launch;
        launch.arguments = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress};
        launch.environment = environmentWithoutDisplay();
        launch.stdoutPath = launch.stderrPath = runtimeDirectory + "/daemon.log";
        busDaemon = startProcess(launch);
        ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(runtimeDirectory + "/bus"); }, kEndLimit))
            << "the bus daemon never listened; its log:\n"
            << readFile(runtimeDirectory + "/daemon.log");
    }

    std::string runtimeDirectory = makeTemporaryDirectory("disctrail-runtime");
    std::string busAddress;
    pid_t busDaemon = -1;
};

TEST_P(SessionBusTest, StartsNothingThatOutlivesTheRun) {
    const Bus bus = GetParam();
    std::filesystem::permissions(runtimeDirectory, std::filesystem::perms::owner_all);
    if (bus != Bus::Unknown) {
        ASSERT_NO_FATAL_FAILURE(startBus());
    }
    // The session as a display manager, a systemd user session or a bare startx leaves it.
    programEnvironment = {"XDG_RUNTIME_DIR=" + runtimeDirectory};
    if (bus == Bus::Address) {
        programEnvironment.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
    }
    server = startXvfb(1024, 768);
    display = connectTo(server.displayName());
    ASSERT_TRUE(display);
    const std::optional<int> clientsBefore = countClients(display.get());
    ASSERT_TRUE(clientsBefore) << "the server has no X-Resource extension to count its clients";
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());

    // Whatever the run started so far runs the program: the run and its guardian, and no
    // bus daemon or launcher beside them, nor anything listening in the temporary folder.
    const std::vector<pid_t> processes = processesOfRun(program.marker);
    const std::string temporary = std::filesystem::temp_directory_path().string();
    const std::set<std::string> socketFiles = socketFilesOf(processes, temporary);
    for (pid_t pid : processes) {
        EXPECT_EQ(std::filesystem::path(executableOf(pid)), std::filesystem::weakly_canonical(programPath()))
            << "the run started process " << pid << ", which it leaves running";
    }
    if (bus != Bus::Unknown) {
        std::set<pid_t> clients;
        EXPECT_TRUE(pollUntil([&] { return (clients = busClients(busAddress)).contains(program.pid); }, kEndLimit))
            << "the program is not among the " << clients.size() << " connections to the session's bus";
    }

    const pid_t pid = program.pid;
    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    expectNothingLeftBehind(pid, clientsBefore);
    std::string left;
    for (const std::string& file : socketFiles) {
        left += " " + file + (std::filesystem::exists(file) ? " (left behind)" : "");
    }
    EXPECT_EQ(left, "") << "sockets the run listened on in " << temporary;
    note("the picture " + std::to_string(secondsToWindow) + " s after the start");
}

INSTANTIATE_TEST_SUITE_P(Buses, SessionBusTest, testing::Values(Bus::Unknown, Bus::Address, Bus::RuntimeDirectory),
                         [](const testing::TestParamInfo<Bus>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
