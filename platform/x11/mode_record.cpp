#include "platform/x11/mode_record.h"

#include <algorithm>

bool decodeModeRecord(const long* items, unsigned long count, ModeRecord& record) {
    if (count < kRecordHeader) {
        return false;
    }
    record.lease = static_cast<Window>(items[0]);
    CrtcSetting& setting = record.setting;
    setting.crtc = static_cast<RRCrtc>(items[1]);
    setting.mode = static_cast<RRMode>(items[2]);
    setting.x = static_cast<int>(items[3]);
    setting.y = static_cast<int>(items[4]);
    setting.rotation = static_cast<Rotation>(items[5]);
    setting.outputCount = static_cast<int>(std::clamp<long>(items[6], 0, static_cast<long>(count) - kRecordHeader));
    for (int i = 0; i < setting.outputCount; ++i) {
        setting.outputs[i] = static_cast<RROutput>(items[kRecordHeader + i]);
    }
    return true;
}

int encodeModeRecord(const ModeRecord& record, long (&items)[kRecordItems]) {
    const CrtcSetting& setting = record.setting;
    items[0] = static_cast<long>(record.lease);
    items[1] = static_cast<long>(setting.crtc);
    items[2] = static_cast<long>(setting.mode);
    items[3] = setting.x;
    items[4] = setting.y;
    items[5] = static_cast<long>(setting.rotation);
    items[6] = setting.outputCount;
    for (int i = 0; i < setting.outputCount; ++i) {
        items[kRecordHeader + i] = static_cast<long>(setting.outputs[i]);
    }
    return kRecordHeader + setting.outputCount;
}
