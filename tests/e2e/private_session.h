// A desktop session of a test's own, kept apart from every other test's: the test process
// enters a mount and network namespace of its own, with a fresh /tmp. Each compositor's
// Xwayland numbers its displays from :0 and each listens on sockets by path (in /tmp) and
// by abstract name (in the network namespace): two sessions side by side meet neither.
// Compositors and the programs on them run as an ordinary user, as people run them: sway
// and Xwayland refuse to run as root.
#pragma once

#include <optional>
#include <string>

#include "child_process.h"

// The user a test run as root runs its sessions as. scripts/test-compositors.sh creates
// it where it is missing.
constexpr const char* kSessionUserName = "disctrail-test";

// Enters the private namespaces once for the process, /tmp a new tmpfs there. As root, the
// mount and network namespaces alone; as anyone else, inside a user namespace of their own
// that maps them to themselves. Throws, saying why, where the kernel refuses.
void enterPrivateSession();

// The user the session's processes run as: empty for the test's own user, which is not
// root; the session user for a test run as root. Throws where that user does not exist.
std::optional<RunAs> sessionUser();

// A new directory in the private /tmp that only the session's user may enter (0700), as
// an XDG_RUNTIME_DIR must be and a home directory may be.
std::string makeSessionDirectory(const std::string& stem);

// A copy, in the private /tmp, of the executable at `path`, which the session's user may
// run wherever the original lies (a build tree under /root, say, or under the machine's
// /tmp, which the session's own hides). The copy carries none
// of the original's file capabilities, which kwin_wayland's has and a container refuses.
std::string sessionCopyOf(const std::string& path);
