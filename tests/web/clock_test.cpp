// The clock in a web page reads the time of day (platform/web/clock.cpp), not a steady
// counter that starts with each page: what the C++ library's system clock reads there too
// (Date.now, whole milliseconds), kept within the seed's range.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "platform/core/clock_random.h"
#include "platform/web/time_of_day.h"

namespace {

constexpr double kSeedRangeSeconds = 2147483648.0;  // 2^31

TEST(WebClock, FollowsTheTimeOfDay) {
    const auto seconds = [](std::chrono::system_clock::time_point at) {
        return std::fmod(std::chrono::duration<double>(at.time_since_epoch()).count(), kSeedRangeSeconds);
    };
    const double before = seconds(std::chrono::system_clock::now());
    const double reading = clockSeconds();
    const double after = seconds(std::chrono::system_clock::now());
    // Unless the range wrapped between the two looks, once in 68 years.
    if (after >= before) {
        EXPECT_GE(reading, before - 0.001);
        EXPECT_LE(reading, after + 0.001);
    }
}

struct Moment {
    const char* when;
    double millisecondsSinceEpoch;
    std::int32_t seed;
};

// Each second its own seed, before 19 January 2038 03:14:08 UTC and after it.
const Moment kMoments[] = {
    {"1970", 0.0, 0},
    {"2026-12-13", 1797120000123.0, 1797120000},
    {"2038-01-19 03:14:07.999", 2147483647999.0, 2147483647},
    {"2038-01-19 03:14:08", 2147483648000.0, 0},
    {"2038-01-19 03:14:09.5", 2147483649500.0, 1},
    {"2100-01-01", 4102444800000.0, 4102444800 - 2147483648},
    {"2106-02-07 06:28:16, twice the range", 4294967296000.0, 0},
};

class WebClockSeed : public testing::TestWithParam<Moment> {};

TEST_P(WebClockSeed, FitsTheSeedsRangeEachSecondItsOwn) {
    const Moment& moment = GetParam();
    const double reading = secondsFromCount(counterFromTimeOfDay(moment.millisecondsSinceEpoch), 1e-6);
    EXPECT_GE(reading, 0.0);
    EXPECT_LT(reading, kSeedRangeSeconds);
    EXPECT_EQ(seedFromSeconds(reading), moment.seed) << moment.when;
}

INSTANTIATE_TEST_SUITE_P(Moments, WebClockSeed, testing::ValuesIn(kMoments));

struct Readings {
    const char* browser;
    double fromPageClock;
    double fromDate;
    double timeOfDay;
};

const Readings kReadings[] = {
    {"with both clocks", 1797120000123.25, 1797120000123.0, 1797120000123.25},
    {"without performance.timeOrigin (Safari before 15)", std::nan(""), 1797120000123.0, 1797120000123.0},
    {"with a clock that overflowed", HUGE_VAL, 1797120000123.0, 1797120000123.0},
};

class WebClockReadings : public testing::TestWithParam<Readings> {};

TEST_P(WebClockReadings, FallBackToTheDatesClockWhereThePagesIsNoNumber) {
    EXPECT_EQ(timeOfDayMilliseconds(GetParam().fromPageClock, GetParam().fromDate), GetParam().timeOfDay)
        << GetParam().browser;
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebClockReadings, testing::ValuesIn(kReadings));

} // namespace
