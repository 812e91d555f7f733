// Loaded with LD_PRELOAD into the program under test: a system without close_range, as
// before Linux 5.9 or under a seccomp profile that refuses it. The call fails with ENOSYS.
#include <cerrno>

extern "C" int close_range(unsigned int, unsigned int, int) {
    errno = ENOSYS;
    return -1;
}
