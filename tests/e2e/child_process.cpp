/*
 * Starts child processes for the end-to-end tests, waits for them, and reads what the kernel shows
 * of them under /proc. startProcess forks and execs a Launch; waitForExit, killAndReap and
 * terminateAndReap poll for a PID's end and reap it, after which its /proc entries are gone. The
 * /proc readers share readFile and fieldsAfterName, and each reads an absent process as an empty
 * or default result instead of throwing. processesWith scans /proc for an environment entry, such
 * as one built from runMark, to find every process one run left, wherever it was reparented.
 */
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The pointers point into the strings themselves, so `strings` must outlive the result and must
// not be resized. The trailing null is the terminator execve needs: {"a", "b"} gives three
// pointers, the last null.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void becomeChild(const char* path, char* const* arguments, char* const* environment,
                              const char* stdoutPath, const char* stderrPath, int inheritedFd,
                              bool standardStreamsClosed, bool ownProcessGroup, const RunAs* runAs,
                              pid_t parent) {
    // Opened before any change of user, as the test's own files.
    const int input = open("/dev/null", O_RDONLY);
    // Standard output starts from an empty file; standard error is appended to, so anything its
    // file already holds stays.
    const int output = open(stdoutPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errors = open(stderrPath, O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Every step that fails before execve ends the child with status 127, which waitForExit
    // reports as an exit with status 127, not as a signal.
    if (input < 0 || output < 0 || errors < 0) {
        _exit(127);
    }
    // Groups first, then the group ID, then the user ID: once the user ID is no longer root, the
    // process could no longer change its groups or group ID.
    if (runAs != nullptr && (setgroups(1, &runAs->gid) != 0 || setresgid(runAs->gid, runAs->gid, runAs->gid) != 0 ||
                             setresuid(runAs->uid, runAs->uid, runAs->uid) != 0)) {
        _exit(127);
    }
    // After the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent makes the same call, so the group exists whichever side runs first.
    if (ownProcessGroup) {
        setpgid(0, 0);
    }
    // If the parent died before prctl took effect, no death signal would ever come; the child
    // would then have been reparented, and its parent no longer matches the PID recorded before
    // the fork.
    if (getppid() != parent) {
        _exit(127);
    }
    // Tests kill programs with SIGSEGV and the like on purpose: no core files.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    dup2(input, 0);
    dup2(output, 1);
    dup2(errors, 2);
    // The streams are opened and duplicated even when they end up closed, so a file that cannot be
    // opened still ends the child with 127.
    if (standardStreamsClosed) {
        close(0);
        close(1);
        close(2);
    }
    // Clearing the descriptor flags keeps `inheritedFd` open across execve, including one opened
    // close-on-exec.
    if (inheritedFd >= 0) {
        fcntl(inheritedFd, F_SETFD, 0);
    }
    // execve returns only when it fails.
    execve(path, arguments, environment);
    _exit(127);
}

} // namespace

pid_t startProcess(const Launch& launch) {
    // Checked in the parent, so a path that cannot run becomes a thrown error with its reason, not
    // a child that exits with 127.
    if (access(launch.arguments[0].c_str(), X_OK) != 0) {
        throw std::runtime_error("cannot run " + launch.arguments[0] + ": " + std::strerror(errno));
    }
    // The copies and pointer arrays are built before the fork, so the child allocates nothing and
    // only passes memory that already exists.
    std::vector<std::string> arguments = launch.arguments;
    std::vector<std::string> environment = launch.environment;
    const std::vector<char*> argumentPointers = pointersTo(arguments);
    const std::vector<char*> environmentPointers = pointersTo(environment);
    // Taken before the fork, for the child's reparenting check.
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(errno));
    }
    if (pid == 0) {
        becomeChild(arguments[0].c_str(), argumentPointers.data(), environmentPointers.data(),
                    launch.stdoutPath.c_str(), launch.stderrPath.c_str(), launch.inheritedFd,
                    launch.standardStreamsClosed, launch.ownProcessGroup,
                    launch.runAs ? &*launch.runAs : nullptr, parent);
    }
    if (launch.ownProcessGroup) {
        // Both sides, as a shell does: whichever runs first, the group stands before either goes on.
        setpgid(pid, pid);
    }
    return pid;
}

std::string ExitResult::outcome() const {
    std::ostringstream text;
    if (!finished) {
        text << "still running";
    } else if (exited) {
        text << "exited with status " << status;
    } else {
        text << "killed by signal " << signal << " (" << strsignal(signal) << ")";
    }
    return text.str();
}

std::string ExitResult::describe() const { return outcome() + " after " + std::to_string(seconds) + " s"; }

// Polls wait4 with WNOHANG every 5 ms and retries EINTR. Once a PID has been reaped, a second call
// gets ECHILD and throws. A limit of 0 still makes one wait4 call, which is how callers ask
// whether a program has ended yet.
ExitResult waitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const Clock::time_point start = Clock::now();
    ExitResult result;
    for (;;) {
        int status = 0;
        rusage usage{};
        const pid_t reaped = wait4(pid, &status, WNOHANG, &usage);
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (reaped == pid) {
            result.finished = true;
            result.peakResidentKb = usage.ru_maxrss;
            result.exited = WIFEXITED(status);
            // When killed, `status` stays -1; when exited, `signal` is 0.
            result.status = result.exited ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return result;
        }
        if (reaped < 0 && errno != EINTR) {
            throw std::runtime_error("waitpid(" + std::to_string(pid) + ") failed: " + std::strerror(errno));
        }
        if (Clock::now() - start >= limit) {
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// The value of a "Name:" line of /proc/PID/status, without the name; empty when absent.
std::string statusField(pid_t pid, const std::string& name) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // Matching "Name:" keeps a name from matching a longer one. The value keeps its whitespace
        // and unit: "VmRSS:\t  1234 kB" gives "\t  1234 kB", which std::stol reads as 1234.
        if (line.starts_with(name + ":")) {
            return line.substr(name.size() + 1);
        }
    }
    return "";
}

// The fields of a process's or a thread's stat file that follow its name in brackets,
// the state letter first; empty when there is no such file.
std::string fieldsAfterName(const std::string& statPath) {
    const std::string stat = readFile(statPath);
    // The last ')' ends the name, which may itself hold ')' or spaces; the +2 skips ") ". For "12
    // (a) b) S 1 ...", the result is "S 1 ...".
    const std::size_t nameEnd = stat.rfind(')');
    return nameEnd != std::string::npos && nameEnd + 2 < stat.size() ? stat.substr(nameEnd + 2) : "";
}

char stateIn(const std::string& statPath) {
    const std::string fields = fieldsAfterName(statPath);
    return fields.empty() ? '?' : fields[0];
}

} // namespace

char processState(pid_t pid) { return stateIn("/proc/" + std::to_string(pid) + "/stat"); }

std::map<std::string, long> threadWakeups(pid_t pid) {
    std::map<std::string, long> wakeups;
    std::error_code ignored;
    // The error_code overload makes a process that has gone yield no entries instead of throwing.
    // Threads that share a name are summed under that name.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::string name = readFile(task.path().string() + "/comm");
        if (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        std::istringstream status(readFile(task.path().string() + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:")) {
                wakeups[name] += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return wakeups;
}

std::string describeThreads(pid_t pid) {
    const auto firstLine = [](const std::string& path) {
        const std::string text = readFile(path);
        return text.substr(0, text.find('\n'));
    };
    std::string described;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        const std::string path = task.path().string();
        const std::string syscall = firstLine(path + "/syscall");
        // One line per thread: TID, quoted name, state letter, wchan, and the system call number,
        // the first field of syscall.
        described += "  " + task.path().filename().string() + " '" + firstLine(path + "/comm") + "' " +
                     stateIn(path + "/stat") + " " + firstLine(path + "/wchan") + " " +
                     syscall.substr(0, syscall.find(' ')) + "\n";
    }
    return described;
}

ProcessIds processIds(pid_t pid) {
    ProcessIds ids;
    std::istringstream fields(fieldsAfterName("/proc/" + std::to_string(pid) + "/stat"));
    char state = 0;
    // The state is read and dropped; ppid, pgrp and session follow in stat's order. When the file
    // is missing, extraction fails and the IDs stay -1.
    fields >> state >> ids.parent >> ids.group >> ids.session;
    return ids;
}

std::optional<MemoryUse> memoryUse(pid_t pid) {
    const std::string resident = statusField(pid, "VmRSS");
    const std::string peak = statusField(pid, "VmHWM");
    if (resident.empty() || peak.empty()) {
        return std::nullopt;
    }
    // std::stol reads the leading number and stops at " kB".
    return MemoryUse{std::stol(resident), std::stol(peak)};
}

bool catchesSignal(pid_t pid, int signal) {
    const std::string caught = statusField(pid, "SigCgt");
    if (caught.empty()) {
        return false;
    }
    // SigCgt is a hex mask in which bit signal-1 stands for the signal: SIGTERM (15) is bit 14,
    // that is, 0x4000.
    return (std::stoull(caught, nullptr, 16) >> (signal - 1) & 1) != 0;
}

std::string executableOf(pid_t pid) {
    std::error_code error;
    const std::filesystem::path target =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    // read_symlink fails for a zombie or a process that has gone, which gives an empty string.
    return error ? std::string() : target.string();
}

namespace {

// Every process but zombies that has `environmentEntry` in its environment and passes
// `wanted`, by its PID.
std::vector<pid_t> processesWith(const std::string& environmentEntry, const std::function<bool(pid_t)>& wanted) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = std::stoi(name);
        if (processState(pid) == 'Z' || !wanted(pid)) {
            continue;
        }
        // The environment is NUL-separated; a leading NUL makes each entry's start findable.
        const std::string environment = std::string(1, '\0') + readFile("/proc/" + name + "/environ");
        // The NUL on both sides keeps "A=1" from matching "A=12" or "XA=1".
        if (environment.find(std::string(1, '\0') + environmentEntry + '\0') != std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

} // namespace

std::vector<pid_t> processesRunning(const std::string& executable, const std::string& environmentEntry) {
    // Resolved so that a relative or symlinked path compares equal to the target that
    // /proc/PID/exe gives.
    const std::string wanted = std::filesystem::weakly_canonical(executable).string();
    return processesWith(environmentEntry, [&](pid_t pid) { return executableOf(pid) == wanted; });
}

std::vector<pid_t> processesOfRun(const std::string& environmentEntry) {
    return processesWith(environmentEntry, [](pid_t) { return true; });
}

std::optional<double> pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (;;) {
        // `done` is tried before the limit is checked, so even a limit of 0 gives it one try.
        if (done()) {
            return std::chrono::duration<double>(Clock::now() - start).count();
        }
        if (Clock::now() - start >= limit) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void killAndReap(pid_t pid) {
    // SIGKILL cannot be caught; waitpid then blocks until the process is reaped, retried only on
    // EINTR.
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void terminateAndReap(pid_t pid, std::chrono::milliseconds grace) {
    kill(pid, SIGTERM);
    // A child that ends within `grace` has already been reaped by waitForExit.
    if (!waitForExit(pid, grace).finished) {
        killAndReap(pid);
    }
}

std::vector<std::string> environmentWithoutDisplay() {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // Names are compared exactly; an entry without '=' is taken whole as its name.
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "SDL_VIDEODRIVER" && name != "XAUTHORITY" &&
            name != "DBUS_SESSION_BUS_ADDRESS") {
            kept.push_back(text);
        }
    }
    return kept;
}

std::string makeTemporaryFile(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkstemp fills in the XXXXXX in place, so `pattern` becomes the path. The descriptor is
    // closed and the file left for the caller.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed: " + std::string(std::strerror(errno)));
    }
    close(fd);
    return pattern;
}

std::string makeTemporaryDirectory(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    // mkdtemp fills in the XXXXXX in place, as mkstemp does.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    }
    return pattern;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string tailOfFile(const std::string& path, int lines) {
    std::istringstream content(readFile(path));
    std::vector<std::string> kept;
    for (std::string line; std::getline(content, line);) {
        kept.push_back(line);
    }
    std::string tail;
    const std::size_t first = kept.size() > static_cast<std::size_t>(lines) ? kept.size() - lines : 0;
    for (std::size_t i = first; i < kept.size(); ++i) {
        tail += kept[i] + "\n";
    }
    return tail;
}

std::string runMark(int count) {
    // Drawn once per test process, on the first call: two 32-bit values as 16 hex digits, which
    // fit in the 24 bytes with the NUL. In PID 4321, runMark(3) gives "4321-<16 hex digits>-3".
    static const std::string drawn = [] {
        std::random_device source;
        char text[24];
        std::snprintf(text, sizeof text, "%08x%08x", source(), source());
        return std::string(text);
    }();
    return std::to_string(getpid()) + "-" + drawn + "-" + std::to_string(count);
}
