// Loaded with LD_PRELOAD into the program under test: holds the animation still while the
// file FREEZE_ANIMATION names exists. The program's thread pauses once a frame, after the
// frame's drawing and palette are done, and there it waits; the display's own thread goes
// on refreshing, so the screen shows one whole frame for as long as a test looks at it.
#include <dlfcn.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Nanosleep = int (*)(const timespec*, timespec*);

bool onProgramsThread() { return syscall(SYS_gettid) == getpid(); }

bool frozen() {
    const char* path = std::getenv("FREEZE_ANIMATION");
    return path != nullptr && access(path, F_OK) == 0;
}

} // namespace

extern "C" int nanosleep(const timespec* duration, timespec* remaining) {
    static const auto real = reinterpret_cast<Nanosleep>(dlsym(RTLD_NEXT, "nanosleep"));
    if (onProgramsThread()) {
        const timespec look{0, 2000000};
        while (frozen()) {
            real(&look, nullptr);
        }
    }
    return real(duration, remaining);
}
