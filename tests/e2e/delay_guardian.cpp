// Loaded with LD_PRELOAD into the program under test: its mode guardian reaches the X
// server late, as on a loaded machine, timed against the program's own wait for its lease
// rather than against the clock; or it ends early. DELAY_GUARDIAN says which:
//   "MS"          MS milliseconds after the program has begun to wait, as a guardian that
//                 is slow but in time;
//   "after"       only once the program has stopped waiting, as one that comes too late;
//   "gone"        never: it ends before it reaches the server;
//   "gone-later"  it sends its lease and ends, and the program takes the lease only once
//                 the guardian's end shows, as a program slower than its guardian's end.
// The program's side notes its wait in files in the directory DELAY_GUARDIAN_MARKS:
// "waiting" as it begins, "gave-up" where the wait ran out with no lease. The guardian is
// known by its process name; the program itself, and everything else, goes straight to
// the real Xlib and poll.
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The program's process, noted as the library loads, before the guardian is forked from it.
pid_t gProgram = getpid();

bool isGuardian() {
    char name[32] = {};
    const int file = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const ssize_t length = read(file, name, sizeof name - 1);
    close(file);
    return length > 0 && std::strstr(name, "-guard") != nullptr;
}

bool chosen(const char* delay) {
    const char* chosenDelay = std::getenv("DELAY_GUARDIAN");
    return chosenDelay != nullptr && std::strcmp(chosenDelay, delay) == 0;
}

std::string markPath(const char* mark) {
    const char* directory = std::getenv("DELAY_GUARDIAN_MARKS");
    return directory != nullptr ? std::string(directory) + "/" + mark : std::string();
}

void leaveMark(const char* mark) {
    const std::string path = markPath(mark);
    if (!path.empty()) {
        close(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
}

// Waits until the mark is left, or the program has gone and will leave none.
void waitForMark(const char* mark) {
    const std::string path = markPath(mark);
    while (!path.empty() && access(path.c_str(), F_OK) != 0 && !(kill(gProgram, 0) != 0 && errno == ESRCH)) {
        usleep(2000);
    }
}

// The program's end of the socket pair to its guardian: a local socket whose peer has no
// name. The X connection's peer is the server's named socket.
bool toGuardian(int fd) {
    int domain = 0;
    socklen_t domainSize = sizeof domain;
    sockaddr_un peer{};
    socklen_t peerSize = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &domainSize) == 0 && domain == AF_UNIX &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 && peerSize <= sizeof(sa_family_t);
}

} // namespace

extern "C" int poll(pollfd* fds, nfds_t count, int timeout) {
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const Poll realPoll = real<Poll>("poll");
    const bool leaseWait = count == 1 && timeout > 0 && toGuardian(fds[0].fd) && !isGuardian();
    if (leaseWait) {
        leaveMark("waiting");
    }
    const int ready = realPoll(fds, count, timeout);
    if (leaseWait && ready == 0) {
        leaveMark("gave-up");
    }
    return ready;
}

extern "C" ssize_t recv(int fd, void* buffer, size_t size, int flags) {
    using Receive = ssize_t (*)(int, void*, size_t, int);
    static const Receive realReceive = real<Receive>("recv");
    const ssize_t got = realReceive(fd, buffer, size, flags);
    if (got > 0 && chosen("gone-later") && !isGuardian() && toGuardian(fd)) {
        pollfd end{fd, POLLIN, 0};
        poll(&end, 1, -1);
    }
    return got;
}

extern "C" ssize_t send(int fd, const void* buffer, size_t size, int flags) {
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static const Send realSend = real<Send>("send");
    const ssize_t sent = realSend(fd, buffer, size, flags);
    if (chosen("gone-later") && isGuardian()) {
        _exit(0);
    }
    return sent;
}

extern "C" Display* XOpenDisplay(const char* name) {
    using OpenDisplay = Display* (*)(const char*);
    static const OpenDisplay openDisplay = real<OpenDisplay>("XOpenDisplay");
    const char* delay = std::getenv("DELAY_GUARDIAN");
    if (delay != nullptr && isGuardian()) {
        if (chosen("gone")) {
            _exit(0);
        }
        if (!chosen("gone-later")) {
            waitForMark("waiting");
        }
        if (chosen("after")) {
            waitForMark("gave-up");
        } else {
            usleep(static_cast<useconds_t>(std::atoi(delay)) * 1000);
        }
    }
    return openDisplay(name);
}
