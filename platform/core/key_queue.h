// The keys waiting for the program, the oldest first. The queue holds a fixed number:
// the program reads one key a frame and the first it reads ends the run, so a key that
// finds the queue full is dropped rather than kept at the cost of memory.
#pragma once

#include "platform/core/key_text.h"

constexpr int kKeyQueueLength = 64;

// A request to close the window, or on a touch screen a tap, which ends the run as a key
// does, reaches the program as the key 255, 'k'.
constexpr KeyText kCloseRequest{{static_cast<char>(255), 'k'}, 2};

struct KeyQueue {
    KeyText keys[kKeyQueueLength];
    int first;
    int count;
};

// Appends `key` behind the others, or drops it when the queue is full.
inline void pushKey(KeyQueue& queue, KeyText key) {
    if (queue.count < kKeyQueueLength) {
        queue.keys[(queue.first + queue.count++) % kKeyQueueLength] = key;
    }
}

// Takes the oldest key out; empty text when none waits.
inline KeyText popKey(KeyQueue& queue) {
    if (queue.count == 0) {
        return kNoKeyText;
    }
    const KeyText key = queue.keys[queue.first];
    queue.first = (queue.first + 1) % kKeyQueueLength;
    --queue.count;
    return key;
}
