// The key queue: a burst far longer than the queue leaves the queue's length of keys
// waiting, the oldest first, and the queue works on after it has wrapped round.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/key_queue.h"

namespace {

// A key of its own for each number: one character, or 255 and a code for numbers past
// the one-character keys, so that every key of a burst can be told from the others.
KeyText keyNumber(int number) {
    if (number < 255) {
        return KeyText{{static_cast<char>(number), 0}, 1};
    }
    return KeyText{{static_cast<char>(255), static_cast<char>(number - 255)}, 2};
}

bool sameKey(const KeyText& a, const KeyText& b) {
    return a.length == b.length && (a.length < 1 || a.chars[0] == b.chars[0]) &&
           (a.length < 2 || a.chars[1] == b.chars[1]);
}

std::vector<KeyText> drain(KeyQueue& queue) {
    std::vector<KeyText> taken;
    for (KeyText key = popKey(queue); !key.empty(); key = popKey(queue)) {
        taken.push_back(key);
    }
    return taken;
}

TEST(KeyQueueTest, EmptyGivesEmptyText) {
    KeyQueue queue{};
    EXPECT_TRUE(popKey(queue).empty());
}

TEST(KeyQueueTest, ABurstFarLongerThanTheQueueLeavesItsOldestKeysInOrder) {
    KeyQueue queue{};
    constexpr int kBurst = 10000;
    for (int i = 0; i < kBurst; ++i) {
        pushKey(queue, keyNumber(i % 500));
    }
    EXPECT_EQ(queue.count, kKeyQueueLength);
    const std::vector<KeyText> taken = drain(queue);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kKeyQueueLength));
    for (int i = 0; i < kKeyQueueLength; ++i) {
        EXPECT_TRUE(sameKey(taken[static_cast<std::size_t>(i)], keyNumber(i))) << "key " << i;
    }
}

TEST(KeyQueueTest, KeepsOrderAcrossItsEnd) {
    KeyQueue queue{};
    int pushed = 0;
    int popped = 0;
    // Three keys in, two out, many times over: the queue's slots wrap round again and again.
    for (int round = 0; round < 3 * kKeyQueueLength; ++round) {
        for (int i = 0; i < 3; ++i) {
            if (queue.count < kKeyQueueLength) {
                pushKey(queue, keyNumber(pushed++ % 500));
            }
        }
        for (int i = 0; i < 2; ++i) {
            const KeyText key = popKey(queue);
            ASSERT_TRUE(sameKey(key, keyNumber(popped++ % 500))) << "key " << popped - 1;
        }
    }
    const std::vector<KeyText> rest = drain(queue);
    for (const KeyText& key : rest) {
        EXPECT_TRUE(sameKey(key, keyNumber(popped++ % 500)));
    }
    EXPECT_EQ(popped, pushed);
}

TEST(KeyQueueTest, AFullQueueTakesAKeyAgainOnceOneIsRead) {
    KeyQueue queue{};
    for (int i = 0; i < kKeyQueueLength + 5; ++i) {
        pushKey(queue, keyNumber(i));
    }
    EXPECT_TRUE(sameKey(popKey(queue), keyNumber(0)));
    pushKey(queue, keyNumber(400));
    pushKey(queue, keyNumber(401));  // full again: dropped
    std::vector<KeyText> taken = drain(queue);
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kKeyQueueLength));
    EXPECT_TRUE(sameKey(taken.front(), keyNumber(1)));
    EXPECT_TRUE(sameKey(taken.back(), keyNumber(400)));
}

} // namespace
