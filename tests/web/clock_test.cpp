// The clock in a web page reads the time of day (platform/web/clock.cpp), not a steady
// counter that starts with each page: what the C++ library's system clock reads there too
// (Date.now, whole milliseconds).
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/clock_random.h"

TEST(WebClock, FollowsTheTimeOfDay) {
    const auto seconds = [](std::chrono::system_clock::time_point at) {
        return std::chrono::duration<double>(at.time_since_epoch()).count();
    };
    const double before = seconds(std::chrono::system_clock::now());
    const double reading = clockSeconds();
    const double after = seconds(std::chrono::system_clock::now());
    EXPECT_GE(reading, before - 0.001);
    EXPECT_LE(reading, after + 0.001);
    // After 2001 and before 2038: a seed of its own for every second.
    EXPECT_GT(reading, 1e9);
    EXPECT_LT(reading, 2147483648.0);
}
