// The system's clock in a web page: the time of day in microseconds, from the page's own
// high-resolution clock (performance.now) counted from when the page began
// (performance.timeOrigin). Not the page's clock alone, which starts at 0 with each page:
// every run started a few seconds after the page loaded would get one of a handful of
// seeds, where the time of day gives each second its own.
#include "platform/core/clock_random.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(double, microsecondsSinceEpoch, (), {
    return Math.round((performance.timeOrigin + performance.now()) * 1000);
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
    return static_cast<std::int64_t>(microsecondsSinceEpoch());
}

std::uint32_t millisecondsSinceStart() {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(millisecondsSincePageStart()));
}
