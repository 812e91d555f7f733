/*
 * Checks and packs the record's items. decodeModeRecord tests each raw 32-bit item against its
 * bounds before building a ModeRecord, and encodeModeRecord writes the same layout back, so the
 * item indices in both functions have to stay in step.
 */
#include "platform/x11/mode_record.h"

#include <cstdint>
#include <initializer_list>

namespace {

// A property's 32 bits, as Xlib hands them over in a long.
std::uint32_t item(const long* items, int index) { return static_cast<std::uint32_t>(items[index]); }

// X resource ids use only the low 29 bits, so 0 and anything above 0x1fffffff are refused.
bool isResource(std::uint32_t id) { return id != 0 && id <= 0x1fffffffu; }

// A position, as RandR keeps it: 16 bits, signed.
bool isPosition(std::uint32_t value) {
    // The cast reads a negative position back from its 32-bit item: 0xffffffff becomes -1 and
    // passes, 0x00008000 is 32768 and fails.
    const auto position = static_cast<std::int32_t>(value);
    return position >= -32768 && position <= 32767;
}

bool isRotation(std::uint32_t value) {
    // RR_Rotate_90 | RR_Reflect_X passes; RR_Rotate_0 | RR_Rotate_90 fails, since turn then has
    // two bits set; any bit beyond the turns and reflections fails.
    const std::uint32_t turn = value & (RR_Rotate_0 | RR_Rotate_90 | RR_Rotate_180 | RR_Rotate_270);
    const bool oneTurn = turn != 0 && (turn & (turn - 1)) == 0;
    return oneTurn && (value & ~(turn | RR_Reflect_X | RR_Reflect_Y)) == 0;
}

} // namespace

bool decodeModeRecord(const long* items, unsigned long count, ModeRecord& record) {
    // The count is checked first, so items 0 to 10 of the header exist before any of them is read.
    if (count < kRecordHeader || count > kRecordItems || item(items, 0) != kRecordFormat) {
        return false;
    }
    const std::uint32_t outputCount = item(items, 10);
    // For example, an outputCount of 2 needs exactly 13 items.
    if (outputCount == 0 || outputCount > kRecordMaxOutputs || count != kRecordHeader + outputCount) {
        return false;
    }
    // The lease's window, the CRTC, the desktop mode and the mode switched to.
    for (int index : {1, 4, 5, 9}) {
        if (!isResource(item(items, index))) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < outputCount; ++i) {
        if (!isResource(item(items, kRecordHeader + static_cast<int>(i)))) {
            return false;
        }
    }
    const std::uint64_t token = item(items, 2) | static_cast<std::uint64_t>(item(items, 3)) << 32;
    if (token == 0 || !isPosition(item(items, 6)) || !isPosition(item(items, 7)) || !isRotation(item(items, 8))) {
        return false;
    }
    ModeRecord decoded{};
    decoded.lease = Lease{item(items, 1), token};
    CrtcSetting& desktop = decoded.desktop;
    desktop.crtc = item(items, 4);
    desktop.mode = item(items, 5);
    desktop.x = static_cast<std::int32_t>(item(items, 6));
    desktop.y = static_cast<std::int32_t>(item(items, 7));
    desktop.rotation = static_cast<Rotation>(item(items, 8));
    decoded.switchedMode = item(items, 9);
    desktop.outputCount = static_cast<int>(outputCount);
    for (int i = 0; i < desktop.outputCount; ++i) {
        desktop.outputs[i] = item(items, kRecordHeader + i);
    }
    record = decoded;
    return true;
}

int encodeModeRecord(const ModeRecord& record, long (&items)[kRecordItems]) {
    const CrtcSetting& desktop = record.desktop;
    items[0] = kRecordFormat;
    items[1] = static_cast<long>(record.lease.window);
    items[2] = static_cast<long>(record.lease.token & 0xffffffffu);
    items[3] = static_cast<long>(record.lease.token >> 32);
    items[4] = static_cast<long>(desktop.crtc);
    items[5] = static_cast<long>(desktop.mode);
    // Stored as signed longs; decoding keeps the low 32 bits and casts them back, so -1 returns as
    // -1.
    items[6] = desktop.x;
    items[7] = desktop.y;
    items[8] = static_cast<long>(desktop.rotation);
    items[9] = static_cast<long>(record.switchedMode);
    items[10] = desktop.outputCount;
    for (int i = 0; i < desktop.outputCount; ++i) {
        items[kRecordHeader + i] = static_cast<long>(desktop.outputs[i]);
    }
    return kRecordHeader + desktop.outputCount;
}
