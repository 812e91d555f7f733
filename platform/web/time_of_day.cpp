/*
 * Folds a time of day into a microsecond counter below 2^31 seconds, and picks which clock's
 * reading to use.
 */
#include "platform/web/time_of_day.h"

#include <cmath>

namespace {

constexpr std::int64_t kSeedRangeMicroseconds = (std::int64_t{1} << 31) * 1000000;

} // namespace

std::int64_t counterFromTimeOfDay(double millisecondsSinceEpoch) {
    const auto microseconds = static_cast<std::int64_t>(std::round(millisecondsSinceEpoch * 1000));
    const std::int64_t reduced = microseconds % kSeedRangeMicroseconds;
    // A reading before 1970 leaves a negative remainder, which one added range brings back into 0
    // to range less one.
    return reduced < 0 ? reduced + kSeedRangeMicroseconds : reduced;
}

double timeOfDayMilliseconds(double fromPageClock, double fromDate) {
    return std::isfinite(fromPageClock) ? fromPageClock : fromDate;
}
