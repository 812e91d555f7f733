// The record of a monitor's desktop mode, as it stands on the root window: what a run
// switched from and to, and under whose lease. Encoding and decoding only, as pure
// functions; reading and writing the property is desktop_record.cpp's.
//
// Any client can write a root window's property, so what is read there is untrusted:
// decoding bounds every field, and items that do not decode are no record.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>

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

// A guardian's lease: its window, which lives as long as the guardian's connection, and a
// value drawn from the kernel's random source when the lease was made. The X server hands
// a closed connection's window ids to the next client, so a window id alone may name
// another run's lease; the value is what no other run has. A token of 0 is no token.
struct Lease {
    Window window;
    std::uint64_t token;

    bool operator==(const Lease&) const = default;
};

struct ModeRecord {
    Lease lease;           // the guardian's lease the switch was made under
    CrtcSetting desktop;   // the CRTC as it was before the switch
    RRMode switchedMode;   // the mode it was switched to, at the same place and rotation
};

// The record's 32-bit items: a mark of this format, the lease's window and its token (low
// 32 bits, then high), the CRTC, its desktop mode, x, y and rotation, the mode switched to,
// the number of outputs, and the outputs.
constexpr long kRecordFormat = 0x44540003;  // "DT", format 3
constexpr int kRecordHeader = 11;
constexpr int kRecordItems = kRecordHeader + kRecordMaxOutputs;

// The record in `count` items as Xlib hands a 32-bit property over (as longs, each
// holding 32 bits). False, with `record` untouched, where they hold no record of this
// format: too few or too many items, another format, a resource id of 0 or beyond X's 29
// bits, a token of 0, a position beyond 16 bits, a rotation that is not one quarter turn
// (reflected or not), or an output count of 0, more than a record keeps, or other than
// the items hold.
bool decodeModeRecord(const long* items, unsigned long count, ModeRecord& record);

// The record's items, as Xlib takes a 32-bit property (as longs); returns their number.
// Only what decodeModeRecord accepts may be encoded.
int encodeModeRecord(const ModeRecord& record, long (&items)[kRecordItems]);
