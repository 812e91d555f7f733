// The display's one lock, as every holder takes it: the program's thread for each drawing,
// palette, pointer and key operation, the refresh thread only while it takes what changed.
// As shipped it takes the mutex alone. A build that measures the display names a header
// of its own in DISCTRAIL_DISPLAY_LOCK, whose DisplayLock takes the mutex and times the
// program's waits and the refresh thread's holds.
#pragma once

#include <mutex>

enum class LockUser {
    Program,
    Refresh,
};

#ifdef DISCTRAIL_DISPLAY_LOCK
#include DISCTRAIL_DISPLAY_LOCK
#else
class DisplayLock {
public:
    DisplayLock(std::mutex& mutex, LockUser) : guard_(mutex) {}

private:
    std::lock_guard<std::mutex> guard_;
};
#endif
