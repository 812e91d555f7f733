// What a process's descriptors are, and where its local sockets lead, from /proc and the
// kernel's socket diagnostics.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// What each open descriptor of the process is: a path, or "socket:[inode]", "pipe:[inode]".
std::map<int, std::string> descriptorsOf(pid_t pid);

// The inode of the socket at the other end of the local socket `inode`; empty where it
// has none or the kernel does not say.
std::optional<unsigned> peerOf(unsigned inode);

// The address the local socket `inode` is bound to or, for one a server accepted, the
// address its clients connect to: a path, or "@name" for an abstract one; empty where it
// has none.
std::string addressOf(unsigned inode);

// The addresses of the servers the process is connected to over local sockets: the
// address at the other end of each of its connected sockets, as addressOf gives it.
std::vector<std::string> serversConnectedTo(pid_t pid);
