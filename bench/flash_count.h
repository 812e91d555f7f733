// WCAG 2.3.1's general flash, counted along a series of relative luminances: a flash is a
// pair of opposing changes of 0.1 or more between turning points, the darker side of each
// below 0.8.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

inline int flashesIn(const std::vector<double>& luminance) {
    constexpr double kChange = 0.1;
    constexpr double kDarkerBelow = 0.8;
    if (luminance.empty()) {
        return 0;
    }
    int changes = 0;
    double pivot = luminance.front();  // the last turning point
    double extreme = pivot;            // the furthest point since, in the present direction
    int trend = 0;
    double low = pivot, high = pivot;  // before the first direction is known
    for (const double value : luminance) {
        if (trend == 0) {
            low = std::min(low, value);
            high = std::max(high, value);
            if (value - low >= kChange) {
                trend = 1, pivot = low, extreme = value;
            } else if (high - value >= kChange) {
                trend = -1, pivot = high, extreme = value;
            }
            continue;
        }
        if ((trend > 0 && value > extreme) || (trend < 0 && value < extreme)) {
            extreme = value;
        } else if (std::abs(extreme - value) >= kChange) {
            changes += std::min(pivot, extreme) < kDarkerBelow ? 1 : 0;
            pivot = extreme;
            extreme = value;
            trend = -trend;
        }
    }
    // The last change, which no turn after it confirms.
    if (trend != 0 && std::abs(extreme - pivot) >= kChange) {
        changes += std::min(pivot, extreme) < kDarkerBelow ? 1 : 0;
    }
    return changes / 2;  // whole pairs
}
