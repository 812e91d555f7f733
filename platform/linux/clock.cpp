// The system's clock on Linux: CLOCK_MONOTONIC as the high-resolution counter, and the
// kernel's tick count where that is missing.
#include "platform/core/clock_random.h"

#include <ctime>
#include <sys/times.h>
#include <unistd.h>

std::int64_t counterFrequency() {
    // CLOCK_MONOTONIC counts nanoseconds whatever its resolution, so its frequency is 1e9
    // counts per second.
    timespec resolution{};
    return clock_getres(CLOCK_MONOTONIC, &resolution) == 0 ? 1000000000 : 0;
}

std::int64_t counterNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::uint32_t millisecondsSinceStart() {
    tms unused{};
    const auto ticks = static_cast<std::uint64_t>(times(&unused));
    const auto ticksPerSecond = static_cast<std::uint64_t>(sysconf(_SC_CLK_TCK));
    return static_cast<std::uint32_t>(ticks * 1000 / ticksPerSecond);
}
