// The display's lock as the measured build takes it (see platform/desktop/display_lock.h):
// it times how long the program's thread waits for the lock and how long the refresh
// thread holds it, and counts the refresh passes. With the frames, which
// display_probe.cpp times at each of the program's pauses, that is what the performance
// harness reads from the report the measured program writes as it ends.
#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

inline std::int64_t probeNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void probeLockWait(std::int64_t nanoseconds);
// A refresh pass held the lock for this long.
void probeRefreshPass(std::int64_t held);

class DisplayLock {
public:
    // The program's thread takes the lock 257 times a frame; reading the clock around
    // each would be most of the frame's work. A lock that is free is a wait of zero, so
    // the clock is read only when the lock is busy.
    DisplayLock(std::mutex& mutex, LockUser user) : mutex_(mutex), user_(user) {
        if (user_ == LockUser::Program) {
            if (mutex_.try_lock()) {
                probeLockWait(0);
            } else {
                const std::int64_t asked = probeNow();
                mutex_.lock();
                probeLockWait(probeNow() - asked);
            }
        } else {
            mutex_.lock();
            acquired_ = probeNow();
        }
    }
    ~DisplayLock() {
        if (user_ == LockUser::Refresh) {
            probeRefreshPass(probeNow() - acquired_);
        }
        mutex_.unlock();
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    std::mutex& mutex_;
    LockUser user_;
    std::int64_t acquired_ = 0;
};
