// A whole run's picture from one seed: the page and the palette as they stand after so
// many frames, run in the driver's order with the program's own random sequence,
// palette, disc and raster. Every build must give the same digests as the x86-64 build
// they were taken from (GCC 12, the desktop program): clang's, aarch64's and
// WebAssembly's, whose sine and libraries are their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "demo/disc.h"
#include "demo/palette.h"
#include "platform/core/clock_random.h"
#include "platform/core/float_mode.h"
#include "platform/core/raster.h"
#include "platform/display.h"

namespace {

// The display as a page and a palette of levels, nothing more.
struct PageDisplay {
    std::uint8_t page[kScreenWidth * kScreenHeight];
    std::uint8_t levels[3 * 256];
};
PageDisplay* gDisplay;

std::uint64_t fnv1a(std::uint64_t hash, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3u;
    }
    return hash;
}

std::uint64_t digestOfDisplay() {
    const std::uint64_t page = fnv1a(0xcbf29ce484222325u, gDisplay->page, sizeof gDisplay->page);
    return fnv1a(page, gDisplay->levels, sizeof gDisplay->levels);
}

} // namespace

void openDisplay(std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool, std::int32_t) {}
void hidePointer(std::int32_t, std::int32_t, std::int32_t) {}
void setPaletteEntry(std::int32_t index, std::int32_t red, std::int32_t green, std::int32_t blue) {
    gDisplay->levels[3 * index] = static_cast<std::uint8_t>(red >> 2);
    gDisplay->levels[3 * index + 1] = static_cast<std::uint8_t>(green >> 2);
    gDisplay->levels[3 * index + 2] = static_cast<std::uint8_t>(blue >> 2);
}
void fillCircle(float x, float y, float radius, std::int32_t colour) { rasterCircle(gDisplay->page, x, y, radius, colour); }
KeyText pollKey() { return KeyText{{0, 0}, 0}; }
void pauseMs(std::int32_t) {}
void closeDisplay() {}

TEST(PageDigest, AfterSoManyFramesFromOneSeed) {
    struct Checkpoint {
        int frame;
        std::uint64_t digest;
    };
    struct Run {
        double seed;
        Checkpoint checkpoints[3];
    };
    const Run runs[] = {
        {1.0, {{1, 0x6d19d5ba2d20b7b5u}, {10000, 0x4f94385c2073db64u}, {200000, 0x64aed2913605a1b0u}}},
        {1733961600.25, {{1, 0x473a226290ccd949u}, {10000, 0x9d55f66ebd332f5eu}, {200000, 0xf763f4be059ed8a1u}}},
        {-2147483648.0, {{1, 0xfef5ae60f58e4e84u}, {10000, 0x78a67e7e3b73d3f9u}, {200000, 0x3f896e205beb82a6u}}},
    };
    setFloatMode();
    for (const Run& run : runs) {
        auto display = std::make_unique<PageDisplay>();
        gDisplay = display.get();
        PaletteTable palette{};
        ScratchTable scratch{};
        DiscState disc{};
        seedRandom(run.seed);
        generatePalette(palette);
        uploadPaletteRange(palette, 0, 255);
        initDisc(disc);
        int frame = 0;
        for (const Checkpoint& checkpoint : run.checkpoints) {
            while (frame < checkpoint.frame) {
                stepDisc(disc);
                rotatePalette(palette, scratch);
                uploadPaletteRange(palette, 1, 255);
                ++frame;
            }
            EXPECT_EQ(digestOfDisplay(), checkpoint.digest) << "seed " << run.seed << ", frame " << frame;
        }
    }
}
