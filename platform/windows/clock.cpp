// The system's clock on Windows: the performance counter, and the tick count since the
// system started where it has none.
#include "platform/core/clock_random.h"

#include <windows.h>

std::int64_t counterFrequency() {
    LARGE_INTEGER frequency;
    return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

std::int64_t counterNow() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

std::uint32_t millisecondsSinceStart() { return GetTickCount(); }
