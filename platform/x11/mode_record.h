// The record of a monitor's desktop mode, as it stands on the root window: what the
// program switched from, and under whose lease. Encoding and decoding only, as pure
// functions; reading and writing the property is monitor_mode.cpp's.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

// The most outputs one record keeps of its CRTC.
constexpr int kRecordMaxOutputs = 8;

// One CRTC as it was set: what the record keeps.
struct CrtcSetting {
    RRCrtc crtc;
    RRMode mode;
    int x, y;
    Rotation rotation;
    RROutput outputs[kRecordMaxOutputs];
    int outputCount;
};

struct ModeRecord {
    Window lease;
    CrtcSetting setting;
};

// The record's 32-bit items: the lease, then the CRTC, mode, x, y and rotation, the
// number of outputs and the outputs.
constexpr int kRecordHeader = 7;
constexpr int kRecordItems = kRecordHeader + kRecordMaxOutputs;

// The record in `count` items as Xlib hands a 32-bit property over (as longs); false
// where they hold no record.
bool decodeModeRecord(const long* items, unsigned long count, ModeRecord& record);

// The record's items, as Xlib takes a 32-bit property (as longs); returns their number.
int encodeModeRecord(const ModeRecord& record, long (&items)[kRecordItems]);
