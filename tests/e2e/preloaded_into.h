// For the libraries the tests preload into the program: which of the run's processes one
// is in. The mode guardian is forked from the program, so it carries the same preloaded
// library; it is known by the name it gives itself.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

inline bool inModeGuardian() {
    char name[32] = {};
    const int file = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const ssize_t length = read(file, name, sizeof name - 1);
    close(file);
    return length > 0 && std::strncmp(name, "mode-guardian", 13) == 0;
}
