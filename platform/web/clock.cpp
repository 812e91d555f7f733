// The system's clock in a web page: the time of day in microseconds, from the page's own
// high-resolution clock (performance.now) counted from when the page began
// (performance.timeOrigin), or the date's clock where the browser lacks the first, kept
// within the seed's range (time_of_day.h). Not the
// page's clock alone, which starts at 0 with each page: every run started a few seconds
// after the page loaded would get one of a handful of seeds, where the time of day gives
// each second its own.
#include "platform/core/clock_random.h"

#include <emscripten.h>

#include "platform/web/time_of_day.h"

namespace {

// clang-format off
EM_JS(double, pageClockSinceEpoch, (), {
    return performance.timeOrigin + performance.now();
});

EM_JS(double, dateSinceEpoch, (), {
    return Date.now();
});

EM_JS(double, millisecondsSincePageStart, (), {
    return performance.now();
});
// clang-format on

} // namespace

std::int64_t counterFrequency() {
    return 1000000;
}

std::int64_t counterNow() {
    return counterFromTimeOfDay(timeOfDayMilliseconds(pageClockSinceEpoch(), dateSinceEpoch()));
}

std::uint32_t millisecondsSinceStart() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(millisecondsSincePageStart()));
}
