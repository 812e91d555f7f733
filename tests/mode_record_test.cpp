// The desktop-mode record's encoding and decoding: what one run writes the next reads
// back, and items that hold no record are not taken for one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/mode_record.h"

namespace {

ModeRecord sampleRecord() {
    ModeRecord record{};
    record.lease = 0x1e00001;
    record.setting = CrtcSetting{0x3f, 0x1c5, 1024, 0, RR_Rotate_0, {0x41, 0x42}, 2};
    return record;
}

TEST(ModeRecordTest, WhatIsWrittenReadsBack) {
    const ModeRecord written = sampleRecord();
    long items[kRecordItems];
    const int count = encodeModeRecord(written, items);
    ASSERT_EQ(count, kRecordHeader + 2);
    ModeRecord read{};
    ASSERT_TRUE(decodeModeRecord(items, static_cast<unsigned long>(count), read));
    EXPECT_EQ(read.lease, written.lease);
    EXPECT_EQ(read.setting.crtc, written.setting.crtc);
    EXPECT_EQ(read.setting.mode, written.setting.mode);
    EXPECT_EQ(read.setting.x, written.setting.x);
    EXPECT_EQ(read.setting.y, written.setting.y);
    EXPECT_EQ(read.setting.rotation, written.setting.rotation);
    ASSERT_EQ(read.setting.outputCount, 2);
    EXPECT_EQ(read.setting.outputs[0], 0x41u);
    EXPECT_EQ(read.setting.outputs[1], 0x42u);
}

TEST(ModeRecordTest, FewerItemsThanTheHeaderAreNoRecord) {
    long items[kRecordItems];
    encodeModeRecord(sampleRecord(), items);
    for (unsigned long count = 0; count < kRecordHeader; ++count) {
        ModeRecord read{};
        EXPECT_FALSE(decodeModeRecord(items, count, read)) << count << " items";
    }
}

} // namespace
