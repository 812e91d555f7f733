/*
 * Puts the test process into namespaces of its own with a fresh tmpfs on /tmp, and prepares what a
 * session there needs: the user its processes run as, private directories that user owns, and
 * runnable copies of executables. enterPrivateSession must come first: it opens a handle on the
 * machine's /tmp before mounting over it, and sessionCopyOf reaches files under the old /tmp only
 * through that handle. sessionUser and makeSessionDirectory both go by the real user id, so a root
 * run and an ordinary run each take one path throughout.
 */
#include "private_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// The stream is checked only after close, so a write the kernel refuses when the text is flushed
// (a uid_map it will not take, say) still throws.
void writeTo(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
}

// The machine's /tmp, as it was before the session's own was mounted over it.
int gMachineTemporary = -1;

// `path` as it was named before the session's /tmp hid the machine's.
std::string outsideTheSession(const std::string& path) {
    // A path outside /tmp, or any path before the session is entered, comes back unchanged; with
    // the handle on descriptor 7, say, /tmp/build/prog becomes /proc/self/fd/7/build/prog, which
    // resolves through the kept directory and not the session's tmpfs.
    if (gMachineTemporary < 0 || !path.starts_with("/tmp/")) {
        return path;
    }
    return "/proc/self/fd/" + std::to_string(gMachineTemporary) + "/" + path.substr(5);
}

// errno is read only when the check failed, so it tells of the call just made; where calls are
// joined by &&, it tells of whichever one failed.
void require(bool done, const std::string& what) {
    if (!done) {
        throw std::runtime_error(what + ": " + std::strerror(errno));
    }
}

} // namespace

// A second call returns at once; entered is set only after every step has succeeded, so a call
// that threw does not count as entered.
void enterPrivateSession() {
    static bool entered = false;
    if (entered) {
        return;
    }
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // Root may unshare the mount and network namespaces directly; anyone else needs the new user
    // namespace, which grants the capabilities for the other two.
    if (uid == 0) {
        require(unshare(CLONE_NEWNS | CLONE_NEWNET) == 0, "cannot enter a mount and network namespace of the test's own");
    } else {
        require(unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) == 0,
                "cannot enter a user, mount and network namespace of the test's own (are unprivileged user namespaces "
                "allowed here?)");
        // setgroups must be denied before an unprivileged process may write its gid_map; each map
        // takes one id, the user's own, to itself, so files keep their owners inside the
        // namespace.
        writeTo("/proc/self/setgroups", "deny");
        writeTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n");
        writeTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n");
    }
    // Nothing mounted here reaches the machine's own namespace.
    require(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "cannot make the mounts private");
    // The machine's /tmp, kept in reach under the session's own: a build tree may lie there.
    gMachineTemporary = open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    require(gMachineTemporary >= 0, "cannot hold on to the machine's /tmp");
    // O_PATH keeps the old /tmp reachable by descriptor once the tmpfs covers it; mode 1777 gives
    // the new /tmp the sticky, world-writable mode a system's /tmp has.
    require(mount("disctrail-session", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0,
            "cannot mount a tmpfs on /tmp");
    // As a system has it: X servers' sockets in a directory anyone may add to.
    require(mkdir("/tmp/.X11-unix", 01777) == 0 && chmod("/tmp/.X11-unix", 01777) == 0, "cannot make /tmp/.X11-unix");
    entered = true;
}

// Only a root run gets a user to run as; any other run keeps the test's own ids.
std::optional<RunAs> sessionUser() {
    if (getuid() != 0) {
        return std::nullopt;
    }
    const passwd* user = getpwnam(kSessionUserName);
    if (user == nullptr) {
        throw std::runtime_error(std::string("run as root, the compositors' tests run their sessions as the user ") +
                                 kSessionUserName + ", and there is none: scripts/test-compositors.sh creates it");
    }
    return RunAs{user->pw_uid, user->pw_gid};
}

// As root the directory is handed to the session user before chmod, so 0700 admits that user
// alone; otherwise it stays the test's own.
std::string makeSessionDirectory(const std::string& stem) {
    const std::string directory = makeTemporaryDirectory(stem);
    if (const std::optional<RunAs> user = sessionUser()) {
        require(chown(directory.c_str(), user->uid, user->gid) == 0, "cannot give " + directory + " to the session's user");
    }
    require(chmod(directory.c_str(), 0700) == 0, "cannot make " + directory + " private");
    return directory;
}

// The directory and the copy are both made 0755 so the session user can enter it and run the copy;
// these chmod results are not checked.
std::string sessionCopyOf(const std::string& path) {
    const std::string directory = makeTemporaryDirectory("disctrail-executable");
    chmod(directory.c_str(), 0755);
    const std::string copy = directory + "/" + std::filesystem::path(path).filename().string();
    std::error_code error;
    // The source is read through outsideTheSession, so a path under the machine's /tmp still
    // resolves although the session's tmpfs hides it.
    std::filesystem::copy_file(outsideTheSession(path), copy, error);
    if (error) {
        throw std::runtime_error("cannot copy " + path + ": " + error.message());
    }
    chmod(copy.c_str(), 0755);
    return copy;
}
