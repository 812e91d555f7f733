// The clock and the random source, the same on every system; only reading the system's
// counter is each system's own (platform/linux/clock.cpp, platform/windows/clock.cpp).
#include "platform/core/clock_random.h"

#include <cmath>

namespace {

// What the first clock reading learned about the counter, kept for the run.
struct ClockSource {
    bool probed;
    bool hasCounter;
    double secondsPerCount;
};

ClockSource gClock;

RandomSequence gRandom;

// Knuth's MMIX multiplier and increment. A power-of-two LCG's low bits cycle quickly;
// its top bits are the well-mixed ones, hence the top 15.
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

} // namespace

void startSequence(RandomSequence& sequence, std::int32_t seed) {
    sequence.state = static_cast<std::uint32_t>(seed);
}

std::uint32_t nextInSequence(RandomSequence& sequence) {
    sequence.state = sequence.state * kMultiplier + kIncrement;
    return static_cast<std::uint32_t>(sequence.state >> 49);
}

double secondsFromCount(std::int64_t count, double secondsPerCount) {
    return static_cast<double>(count) * secondsPerCount;
}

double secondsFromMilliseconds(std::uint32_t milliseconds) {
    return static_cast<double>(milliseconds) * 0.001;
}

double clockSeconds() {
    if (!gClock.probed) {
        gClock.probed = true;
        const std::int64_t frequency = counterFrequency();
        if (frequency > 0) {
            gClock.hasCounter = true;
            gClock.secondsPerCount = 1.0 / static_cast<double>(frequency);
        }
    }
    if (gClock.hasCounter) {
        return secondsFromCount(counterNow(), gClock.secondsPerCount);
    }
    return secondsFromMilliseconds(millisecondsSinceStart());
}

std::int32_t seedFromSeconds(double seconds) {
    // Only values whose truncation fits are converted: converting anything else to an
    // integer is undefined, so NaN and the out-of-range values take -2^31 instead.
    if (seconds >= -2147483648.0 && seconds < 2147483648.0) {
        return static_cast<std::int32_t>(seconds);
    }
    return INT32_MIN;
}

void seedRandom(double seed) {
    startSequence(gRandom, seedFromSeconds(seed));
    nextInSequence(gRandom);
}

double randomUnit() {
    return std::ldexp(static_cast<double>(nextInSequence(gRandom)), -15);
}
