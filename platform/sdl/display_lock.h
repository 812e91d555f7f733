// The display's one lock, as every holder takes it: the program's thread for each drawing,
// palette, pointer and key operation, the refresh thread only while it takes what changed.
// The measured build (bench/display_probe.h) puts a guard in its place that times the
// program's waits and the refresh thread's holds; as shipped it takes the mutex alone.
#pragma once

#include <mutex>

enum class LockUser {
    Program,
    Refresh,
};

#ifdef DISCTRAIL_MEASURE
#include "bench/display_probe.h"
#else
class DisplayLock {
public:
    DisplayLock(std::mutex& mutex, LockUser) : guard_(mutex) {}

private:
    std::lock_guard<std::mutex> guard_;
};
#endif
