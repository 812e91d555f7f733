// The page's clock reading, from the time of day.
#pragma once

#include <cstdint>

// Microseconds since 1970 as the page's counter: counted modulo 2^31 seconds, so that the
// reading's whole seconds always fit the seed, a 32-bit signed integer, each second its
// own. Seconds since 1970 outgrow that range on 19 January 2038, after which every run
// would seed alike; counted so, they start again from 0 then, as a desktop's counter
// starts again from 0 when the system starts.
std::int64_t counterFromTimeOfDay(double millisecondsSinceEpoch);

// The time of day in milliseconds since 1970: the page's own high-resolution clock
// counted from when the page began, where the browser gives both; otherwise the date's
// coarser clock. Safari before 15 has no performance.timeOrigin, and the sum comes out NaN,
// which would seed every run alike.
double timeOfDayMilliseconds(double fromPageClock, double fromDate);
