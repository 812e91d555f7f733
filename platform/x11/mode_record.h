// The record of a monitor's desktop mode, as it stands on the root window: what a run
// switched from and to, and under whose lease. Encoding and decoding only, as pure
// functions; reading and writing the property is monitor_mode.cpp's.
//
// Any client can write a root window's property, so what is read there is untrusted:
// decoding bounds every field, and items that do not decode are no record.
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
    Window lease;          // the guardian's lease the switch was made under
    CrtcSetting desktop;   // the CRTC as it was before the switch
    RRMode switchedMode;   // the mode it was switched to, at the same place and rotation
};

// The record's 32-bit items: a mark of this format, the lease, the CRTC, its desktop
// mode, x, y and rotation, the mode switched to, the number of outputs, and the outputs.
constexpr long kRecordFormat = 0x44540002;  // "DT", format 2
constexpr int kRecordHeader = 9;
constexpr int kRecordItems = kRecordHeader + kRecordMaxOutputs;

// The record in `count` items as Xlib hands a 32-bit property over (as longs, each
// holding 32 bits). False, with `record` untouched, where they hold no record of this
// format: too few or too many items, another format, a resource id of 0 or beyond X's 29
// bits, a position beyond 16 bits, a rotation that is not one quarter turn (reflected or
// not), or an output count of 0, more than a record keeps, or other than the items hold.
bool decodeModeRecord(const long* items, unsigned long count, ModeRecord& record);

// The record's items, as Xlib takes a 32-bit property (as longs); returns their number.
// Only what decodeModeRecord accepts may be encoded.
int encodeModeRecord(const ModeRecord& record, long (&items)[kRecordItems]);
