// The flash count behind the photosensitivity warning's figures, on series whose flashes
// are known: each change counted only where it is 0.1 or more and its darker side below 0.8.
#include <gtest/gtest.h>

#include <vector>

#include "bench/flash_count.h"

namespace {

// `cycles` times up from `low` to `high` and back, in `steps` steps each way.
std::vector<double> triangle(double low, double high, int cycles, int steps = 10) {
    std::vector<double> series;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (int i = 0; i < steps; ++i) {
            series.push_back(low + (high - low) * i / steps);
        }
        for (int i = 0; i < steps; ++i) {
            series.push_back(high - (high - low) * i / steps);
        }
    }
    series.push_back(low);
    return series;
}

struct Series {
    const char* what;
    std::vector<double> luminance;
    int flashes;
};

TEST(FlashCountTest, CountsPairsOfOpposingChangesAsWcagDefinesThem) {
    const Series cases[] = {
        {"nothing", {}, 0},
        {"steady", std::vector<double>(100, 0.5), 0},
        {"five swings from black to white", triangle(0.0, 1.0, 5), 5},
        {"five swings of 0.125", triangle(0.25, 0.375, 5, 8), 5},
        {"swings of 0.09", triangle(0.2, 0.29, 5), 0},
        {"swings between bright colours, the darker at 0.8", triangle(0.8, 0.95, 5), 0},
        {"swings whose darker side is below 0.8", triangle(0.75, 0.95, 5), 5},
        {"one rise alone", {0.0, 0.5, 1.0}, 0},
        {"a rise and a fall", {0.0, 1.0, 0.0}, 1},
        {"small ripples on a swing count once", {0.0, 0.5, 0.45, 0.9, 0.85, 1.0, 0.5, 0.0}, 1},
    };
    for (const Series& series : cases) {
        EXPECT_EQ(flashesIn(series.luminance), series.flashes) << series.what;
    }
}

} // namespace
