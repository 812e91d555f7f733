// The desktop-mode record's encoding and decoding: what one run writes the next reads
// back, and items another client may have written are no record unless every field is
// within its bounds. And which of a monitor's modes the program switches to.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/x11/mode_record.h"
#include "platform/x11/monitor_mode.h"

namespace {

// A record with two outputs, every ID nonzero and within 29 bits, and a position of 1024 and 0;
// each spoiled case below changes one thing in its items.
ModeRecord sampleRecord() {
    ModeRecord record{};
    record.lease = Lease{0x1e00001, 0x0123456789abcdefULL};
    record.desktop = CrtcSetting{0x3f, 0x1c5, 1024, 0, RR_Rotate_0, {0x41, 0x42}, 2};
    record.switchedMode = 0x1d0;
    return record;
}

// encodeModeRecord fills an array of kRecordItems and returns how many items it used; the vector
// keeps only those, so its size is the count the decoder is given.
std::vector<long> encoded(const ModeRecord& record) {
    long items[kRecordItems];
    const int count = encodeModeRecord(record, items);
    return std::vector<long>(items, items + count);
}

TEST(ModeRecordTest, WhatIsWrittenReadsBack) {
    // The second record takes fields to their far bounds: x at the least 16-bit value and y at the
    // greatest, a rotation with a reflection, a token whose high 32 bits are all set, and the most
    // outputs, their IDs at the top of 29 bits.
    for (const ModeRecord& written : {sampleRecord(), [] {
             ModeRecord far = sampleRecord();
             far.desktop.x = -32768;
             far.desktop.y = 32767;
             far.desktop.rotation = RR_Rotate_270 | RR_Reflect_X;
             far.lease.token = 0xffffffff00000001ULL;
             far.desktop.outputCount = kRecordMaxOutputs;
             for (int i = 0; i < kRecordMaxOutputs; ++i) {
                 far.desktop.outputs[i] = 0x1fffffff - static_cast<RROutput>(i);
             }
             return far;
         }()}) {
        const std::vector<long> items = encoded(written);
        ModeRecord read{};
        // Decoding must accept exactly the items encoding wrote, at the count it returned.
        ASSERT_TRUE(decodeModeRecord(items.data(), items.size(), read));
        EXPECT_EQ(read.lease.window, written.lease.window);
        EXPECT_EQ(read.lease.token, written.lease.token);
        EXPECT_EQ(read.switchedMode, written.switchedMode);
        EXPECT_EQ(read.desktop.crtc, written.desktop.crtc);
        EXPECT_EQ(read.desktop.mode, written.desktop.mode);
        EXPECT_EQ(read.desktop.x, written.desktop.x);
        EXPECT_EQ(read.desktop.y, written.desktop.y);
        EXPECT_EQ(read.desktop.rotation, written.desktop.rotation);
        ASSERT_EQ(read.desktop.outputCount, written.desktop.outputCount);
        for (int i = 0; i < written.desktop.outputCount; ++i) {
            EXPECT_EQ(read.desktop.outputs[i], written.desktop.outputs[i]);
        }
    }
}

// Xlib hands a 32-bit item over in a long; a negative position comes back as its 32 bits.
TEST(ModeRecordTest, APositionReadsBackFromItsThirtyTwoBits) {
    std::vector<long> items = encoded(sampleRecord());
    // Item 6 holds x; given over unextended as 0xffffffff, it must still decode to -1.
    items[6] = 0xffffffffL;  // -1 as the server keeps it
    ModeRecord read{};
    ASSERT_TRUE(decodeModeRecord(items.data(), items.size(), read));
    EXPECT_EQ(read.desktop.x, -1);
}

// A case's name and one change to make to freshly encoded items, each enough on its own to spoil
// the record.
struct Spoiled {
    const char* what;
    std::function<void(std::vector<long>&)> spoil;
};

TEST(ModeRecordTest, ItemsOutsideTheirBoundsAreNoRecord) {
    // The indices used here lay out the items: 0 is the format, 1 the lease window, 2 and 3 the
    // token's halves, 4 the CRTC, 5 the desktop mode, 6 and 7 x and y, 8 the rotation, 9 the
    // switched mode and 10 the output count, with the outputs from kRecordHeader on. x of 32768 is
    // one past 32767, and y of 0xffff7fff is -32769 as 32 bits, one below -32768.
    const std::vector<Spoiled> cases = {
        {"no items", [](std::vector<long>& items) { items.clear(); }},
        {"too short", [](std::vector<long>& items) { items.resize(kRecordHeader - 1); }},
        {"the header alone", [](std::vector<long>& items) { items.resize(kRecordHeader); }},
        {"another format", [](std::vector<long>& items) { items[0] = 0x44540001; }},
        {"the first format's layout", [](std::vector<long>& items) { items.erase(items.begin()); }},
        {"the second format, which had no token", [](std::vector<long>& items) {
             // The older format's number, with the token's two items removed.
             items[0] = 0x44540002;
             items.erase(items.begin() + 2, items.begin() + 4);
         }},
        {"an output count larger than its items", [](std::vector<long>& items) { items[10] = 3; }},
        {"an output count smaller than its items", [](std::vector<long>& items) { items[10] = 1; }},
        {"no outputs", [](std::vector<long>& items) {
             // Here the count and the items agree at zero outputs, so only the empty list can
             // refuse it.
             items[10] = 0;
             items.resize(kRecordHeader);
         }},
        {"more outputs than a record keeps", [](std::vector<long>& items) {
             // Here the count and the items agree one past kRecordMaxOutputs, each extra output an
             // ID that passes alone, so only the limit can refuse it.
             items[10] = kRecordMaxOutputs + 1;
             items.resize(kRecordHeader + kRecordMaxOutputs + 1, 0x41);
         }},
        {"a huge x", [](std::vector<long>& items) { items[6] = 2147483000; }},
        {"x past 16 bits", [](std::vector<long>& items) { items[6] = 32768; }},
        {"y below 16 bits", [](std::vector<long>& items) { items[7] = static_cast<long>(0xffff7fffUL); }},
        {"no rotation", [](std::vector<long>& items) { items[8] = 0; }},
        {"two rotations at once", [](std::vector<long>& items) { items[8] = RR_Rotate_0 | RR_Rotate_90; }},
        {"a rotation with unknown bits", [](std::vector<long>& items) { items[8] = RR_Rotate_0 | 0x100; }},
        {"a lease of 0", [](std::vector<long>& items) { items[1] = 0; }},
        {"a token of 0", [](std::vector<long>& items) { items[2] = items[3] = 0; }},
        {"a CRTC past X's 29 bits", [](std::vector<long>& items) { items[4] = 0x20000000; }},
        {"a desktop mode of 0", [](std::vector<long>& items) { items[5] = 0; }},
        {"a switched mode past X's 29 bits", [](std::vector<long>& items) { items[9] = 0xe0000041L; }},
        {"an output of 0", [](std::vector<long>& items) { items[kRecordHeader + 1] = 0; }},
    };
    // Every case starts again from freshly encoded items.
    for (const Spoiled& spoiled : cases) {
        std::vector<long> items = encoded(sampleRecord());
        spoiled.spoil(items);
        // A lease of 7 and 7 is preset, so a decoder that wrote to the record before refusing it
        // would show it here.
        ModeRecord read = sampleRecord();
        read.lease = Lease{7, 7};
        EXPECT_FALSE(decodeModeRecord(items.data(), items.size(), read)) << spoiled.what;
        EXPECT_EQ(read.lease, (Lease{7, 7})) << spoiled.what << ": the record was written to";
    }
}

// A mode's offered width and height, the monitor's rotation, and whether that mode shows the page
// exactly.
struct Offered {
    unsigned width, height;
    Rotation rotation;
    bool showsScreen;
};

// Rotation by 90 or 270 swaps width and height, 0 or 180 does not, and a reflection changes
// neither, so 480x640 at 90 shows 640x480; any other area is refused, even 1280x960, exactly
// double.
TEST(PageModeTest, OnlyAModeWhoseAreaIsExactly640x480AtTheMonitorsRotation) {
    const Offered cases[] = {
        {640, 480, RR_Rotate_0, true},
        {640, 480, RR_Rotate_180, true},
        {640, 480, RR_Rotate_0 | RR_Reflect_X, true},
        {640, 480, RR_Rotate_90, false},   // would show 480x640
        {640, 480, RR_Rotate_270, false},
        {480, 640, RR_Rotate_90, true},    // a portrait monitor's own 640x480
        {480, 640, RR_Rotate_270 | RR_Reflect_Y, true},
        {480, 640, RR_Rotate_0, false},
        {800, 600, RR_Rotate_0, false},
        {640, 400, RR_Rotate_0, false},
        {1280, 960, RR_Rotate_0, false},
    };
    for (const Offered& offered : cases) {
        EXPECT_EQ(showsScreenExactly(offered.width, offered.height, offered.rotation), offered.showsScreen)
            << offered.width << "x" << offered.height << " at rotation " << offered.rotation;
    }
}

} // namespace
