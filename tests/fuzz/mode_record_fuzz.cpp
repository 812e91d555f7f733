// The desktop-mode record's decoding under whatever another client may have written to
// the root window: any number of 32-bit items, each given to the decoder as Xlib hands it
// over, zero- or sign-extended into a long. Whatever it accepts is within every bound,
// and encodes back to the same items. Half the inputs start from a real record with the
// input's bytes laid over it, so that near-records are tried as often as noise.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/x11/mode_record.h"

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool inBounds(const ModeRecord& record) {
    const auto resource = [](unsigned long id) { return id != 0 && id <= 0x1fffffff; };
    const CrtcSetting& desktop = record.desktop;
    bool outputs = desktop.outputCount >= 1 && desktop.outputCount <= kRecordMaxOutputs;
    for (int i = 0; outputs && i < desktop.outputCount; ++i) {
        outputs = resource(desktop.outputs[i]);
    }
    return outputs && resource(record.lease.window) && record.lease.token != 0 && resource(desktop.crtc) && resource(desktop.mode) &&
           resource(record.switchedMode) && desktop.x >= -32768 && desktop.x <= 32767 && desktop.y >= -32768 &&
           desktop.y <= 32767;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool overReal = (data[0] & 1) != 0;
    const bool signExtended = (data[0] & 2) != 0;
    ++data;
    --size;
    constexpr std::size_t kMost = kRecordItems + 2;
    std::uint32_t words[kMost] = {};
    std::size_t count = std::min(size / 4, kMost);
    if (overReal) {
        ModeRecord real{};
        real.lease = Lease{0x1e00001, 0x0123456789abcdefULL};
        real.desktop = CrtcSetting{0x3f, 0x1c5, 1024, 0, RR_Rotate_0, {0x41, 0x42}, 2};
        real.switchedMode = 0x1d0;
        long items[kRecordItems];
        const int realCount = encodeModeRecord(real, items);
        for (int i = 0; i < realCount; ++i) {
            words[i] = static_cast<std::uint32_t>(items[i]);
        }
        for (std::size_t i = 0; i < count * 4; ++i) {
            reinterpret_cast<std::uint8_t*>(words)[i] ^= data[i];
        }
        count = std::max<std::size_t>(count, static_cast<std::size_t>(realCount));
        if (size % 4 != 0) {
            count = std::min<std::size_t>(size % 4 + kRecordHeader - 1, kMost);  // lengths around the header's
        }
    } else {
        std::memcpy(words, data, count * 4);
    }
    long items[kMost];
    for (std::size_t i = 0; i < count; ++i) {
        items[i] = signExtended ? static_cast<long>(static_cast<std::int32_t>(words[i])) : static_cast<long>(words[i]);
    }

    ModeRecord record{};
    if (!decodeModeRecord(items, count, record)) {
        return 0;
    }
    require(inBounds(record));
    long again[kRecordItems];
    const int encoded = encodeModeRecord(record, again);
    require(static_cast<std::size_t>(encoded) == count);
    for (int i = 0; i < encoded; ++i) {
        require(static_cast<std::uint32_t>(again[i]) == words[i]);
    }
    ModeRecord reread{};
    require(decodeModeRecord(again, static_cast<unsigned long>(encoded), reread));
    require(std::memcmp(&reread, &record, sizeof record) == 0);
    return 0;
}
