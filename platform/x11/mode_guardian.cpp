#include "platform/x11/mode_guardian.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/x11/desktop_record.h"
#include "platform/x11/errors.h"
#include "platform/x11/monitor_mode.h"

namespace {

constexpr int kLeaseWaitMs = 2000;
constexpr char kGuardianName[] = "mode-guardian";

// What the guardian sends once: its lease's window and token, as 32-bit words.
struct LeaseMessage {
    std::uint32_t window;
    std::uint32_t tokenLow;
    std::uint32_t tokenHigh;
};

// The program's end of the socket to its guardian; the lease once the guardian sent it.
struct GuardianLink {
    int socket = -1;
    bool asked = false;
    Lease lease{None, 0};
};

GuardianLink gGuardian;

// Closes every descriptor from `first` up: in one call where the kernel has close_range
// (Linux 5.9 on, where no seccomp profile refuses it), otherwise each one open, as /proc
// lists them, or without /proc each number below the process's limit.
void closeDescriptorsFrom(int first) {
    if (close_range(static_cast<unsigned>(first), ~0U, 0) == 0) {
        return;
    }
    if (DIR* listing = opendir("/proc/self/fd")) {
        const int own = dirfd(listing);
        while (const dirent* entry = readdir(listing)) {
            const int descriptor = std::atoi(entry->d_name);  // "." and ".." read as 0
            if (descriptor >= first && descriptor != own) {
                close(descriptor);
            }
        }
        closedir(listing);
        return;
    }
    rlimit limit{};
    const rlim_t most = getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    for (rlim_t descriptor = static_cast<rlim_t>(first); descriptor < std::min<rlim_t>(most, 1 << 20); ++descriptor) {
        close(static_cast<int>(descriptor));
    }
}

// The guardian keeps nothing of the program's but its socket, as descriptor 3: no
// terminal, no pipe of a caller's that would stay open after the program, and a name of
// its own. The socket is moved above 2 first: where the program was started with its
// standard descriptors closed, it may be one of them.
void detachFromProgram(int socket) {
    prctl(PR_SET_NAME, kGuardianName);
    if (socket <= STDERR_FILENO) {
        socket = fcntl(socket, F_DUPFD, STDERR_FILENO + 1);
    }
    const int nothing = open("/dev/null", O_RDWR);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        dup2(nothing, standard);
    }
    dup2(socket, 3);
    closeDescriptorsFrom(4);
    // Signals the session it left may still send by name or by hand: it outlives them,
    // to give the monitor back after the program if it must.
    for (int signal : {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU}) {
        std::signal(signal, SIG_IGN);
    }
}

// The server has gone: there is no mode left to give back.
int leaveQuietly(Display*) { _exit(0); }

[[noreturn]] void guard(int programSocket) {
    detachFromProgram(programSocket);
    const int socket = 3;
    handleXErrors();
    XSetIOErrorHandler(leaveQuietly);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        _exit(0);
    }
    // Every request of the guardian's may be refused; none of that is worth a word.
    expectXErrors(display);
    const Lease lease = makeLease(display);
    if (lease.window == None) {
        _exit(0);
    }
    const LeaseMessage message{static_cast<std::uint32_t>(lease.window),
                               static_cast<std::uint32_t>(lease.token & 0xffffffffu),
                               static_cast<std::uint32_t>(lease.token >> 32)};
    if (send(socket, &message, sizeof message, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof message)) {
        _exit(0);
    }
    // The program never writes: the read returns when the socket closes with its end.
    char ignored = 0;
    ssize_t got = 0;
    do {
        got = read(socket, &ignored, 1);
    } while (got < 0 && errno == EINTR);
    // A record under this lease is what the run switched and did not give back itself.
    giveMonitorBack(display, lease);
    stopExpectingXErrors(display);
    closeXDisplay(display);
    _exit(0);
}

} // namespace

void startModeGuardian() {
    // Asked on a connection closed again before the fork, so the guardian inherits none.
    if (gGuardian.socket >= 0 || !displayHasRandr()) {
        return;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return;
    }
    // A go-between makes a session of its own and forks the guardian in it, then ends: the
    // guardian is then in no process group of the run's, no child of the program's, and no
    // session leader, which a terminal it opened could take for its controlling process.
    const pid_t goBetween = fork();
    if (goBetween == 0) {
        close(ends[0]);
        if (setsid() >= 0 && fork() == 0) {
            guard(ends[1]);
        }
        _exit(0);
    }
    close(ends[1]);
    if (goBetween < 0) {
        close(ends[0]);
        return;
    }
    int status = 0;
    while (waitpid(goBetween, &status, 0) < 0 && errno == EINTR) {
    }
    gGuardian.socket = ends[0];
}

Lease modeGuardianLease() {
    if (gGuardian.socket < 0) {
        return gGuardian.lease;
    }
    if (!gGuardian.asked) {
        gGuardian.asked = true;
        pollfd ready{gGuardian.socket, POLLIN, 0};
        LeaseMessage message{};
        if (poll(&ready, 1, kLeaseWaitMs) == 1 &&
            recv(gGuardian.socket, &message, sizeof message, MSG_WAITALL) == static_cast<ssize_t>(sizeof message)) {
            gGuardian.lease = Lease{message.window, message.tokenLow | static_cast<std::uint64_t>(message.tokenHigh) << 32};
        }
    }
    // After its lease the guardian never writes: its socket reads only once it has ended.
    pollfd ended{gGuardian.socket, POLLIN, 0};
    if (gGuardian.lease.window != None && poll(&ended, 1, 0) != 0) {
        gGuardian.lease = Lease{None, 0};
    }
    return gGuardian.lease;
}
