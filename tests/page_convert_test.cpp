/*
 * Tests the steps that turn the page into a screen picture: reducing a palette component to a
 * six-bit level and showing it at full intensity, choosing a whole-number scale and centring
 * offsets for a given screen, and expanding page rows into scale×scale blocks on padded 32-bit or
 * 8-bit surfaces. Each row converter the processor can run is also checked against the direct
 * lookup. The block tests check every target pixel, so stray writes also fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/core/page_convert.h"
#include "platform/core/raster.h"
#include "tests/variants.h"

// A component keeps its top six bits, so 4 to 7 all become the level shown as 4. 128 becomes level
// 32, shown as floor(32×255/63) = 129; 127 becomes level 31, shown as 125.
TEST(PaletteColour, KeepsSixBitsAndShowsEachLevelAsItsExactIntensity) {
    struct Case {
        int component;
        int shown;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 8},
                          {128, 129}, {252, 255}, {255, 255}, {127, 125}, {64, 64}};
    for (const Case& c : cases) {
        EXPECT_EQ(levelIntensity(paletteLevel(c.component)), c.shown) << c.component;
    }
    // Every level against floor(L x 255 / 63) worked in exact rational terms.
    for (int level = 0; level < 64; ++level) {
        const int shown = levelIntensity(static_cast<std::uint8_t>(level));
        // These two bounds pin the shown value to floor(level×255/63) in integers. For level 1:
        // 4×63 = 252 ≤ 255 < 315 = 5×63.
        EXPECT_LE(shown * 63, level * 255);
        EXPECT_GT((shown + 1) * 63, level * 255);
    }
}

// The scale is the largest that fits both width and height, and the leftover space is split
// evenly. For 1279×960 the width allows only scale 1, though the height allows 2, giving offsets
// (1279−640)/2 = 319 and (960−480)/2 = 240.
TEST(PlacePicture, LargestWholeScaleCentred) {
    struct Case {
        int width, height;
        Placement placement;
    };
    const Case cases[] = {
        {640, 480, {1, 0, 0}},     {1024, 768, {1, 192, 144}}, {1920, 1080, {2, 320, 60}},
        {1280, 960, {2, 0, 0}},    {1279, 960, {1, 319, 240}}, {2560, 1440, {3, 320, 0}},
        {800, 480, {1, 80, 0}},
    };
    for (const Case& c : cases) {
        const Placement p = placePicture(c.width, c.height);
        EXPECT_EQ(p.scale, c.placement.scale) << c.width << "x" << c.height;
        EXPECT_EQ(p.offsetX, c.placement.offsetX) << c.width << "x" << c.height;
        EXPECT_EQ(p.offsetY, c.placement.offsetY) << c.width << "x" << c.height;
    }
}

// Every page pixel becomes a scale x scale block of its colour at the placement, and
// nothing outside the converted rows' blocks is touched.
TEST(ConvertRows, WritesEachPixelAsASharpBlockWithinTheRows) {
    // Each index mixes the pixel's position with its row number, so a block taken from the wrong
    // column or row would show a different colour.
    std::vector<std::uint8_t> page(kScreenWidth * kScreenHeight);
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(i * 31 + i / kScreenWidth);
    }
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // Every index gets a distinct colour, because i×0x010203 stays below 2^32 for i up to 255.
        colours[i] = 0x00010203u * static_cast<std::uint32_t>(i) + 0x00800000u;
    }
    struct Case {
        int width, height, first, last;
    };
    // The cases cover the whole page at scale 1, a middle band of rows with offsets, scale 2, and
    // only the last row.
    const Case cases[] = {{640, 480, 0, 479}, {1024, 768, 100, 196}, {1920, 1080, 0, 479}, {1920, 1080, 479, 479}};
    for (const Case& c : cases) {
        const Placement at = placePicture(c.width, c.height);
        // Twelve bytes beyond the pixels in each row mean a stride of width×4 would land rows in
        // the wrong place.
        const int pitch = c.width * 4 + 12;  // rows padded, as surfaces may be
        std::vector<std::uint8_t> target(static_cast<std::size_t>(pitch) * c.height, 0xEE);
        convertRows(page.data(), colours, target.data(), pitch, at, c.first, c.last);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                std::uint32_t pixel;
                std::memcpy(&pixel, target.data() + y * pitch + x * 4, 4);
                // Each target pixel is mapped back to a page cell by removing the offset and
                // dividing by the scale. Pixels left of or above the offset, right of the picture,
                // or outside first..last must still hold the 0xEE fill.
                const int column = (x - at.offsetX) / at.scale;
                const int row = (y - at.offsetY) / at.scale;
                const bool inside = x >= at.offsetX && y >= at.offsetY && column < kScreenWidth && row >= c.first &&
                                    row <= c.last && (y - at.offsetY) >= 0;
                const std::uint32_t expected = inside ? colours[page[row * kScreenWidth + column]] : 0xEEEEEEEEu;
                ASSERT_EQ(pixel, expected) << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

// The same blocks for a screen whose colormap is the palette: the indices themselves.
TEST(CopyRows, WritesEachIndexAsASharpBlockWithinTheRows) {
    std::vector<std::uint8_t> page(kScreenWidth * kScreenHeight);
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<std::uint8_t>(i * 31 + i / kScreenWidth);
    }
    struct Case {
        int width, height, first, last;
    };
    const Case cases[] = {{640, 480, 0, 479}, {1024, 768, 100, 196}, {1920, 1080, 0, 479}, {1280, 960, 479, 479}};
    for (const Case& c : cases) {
        const Placement at = placePicture(c.width, c.height);
        // The check below runs to the full pitch, so the seven padding bytes in each row must also
        // stay 0xEE.
        const int pitch = c.width + 7;  // rows padded, as surfaces may be
        std::vector<std::uint8_t> target(static_cast<std::size_t>(pitch) * c.height, 0xEE);
        copyRows(page.data(), target.data(), pitch, at, c.first, c.last);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < pitch; ++x) {
                const int column = (x - at.offsetX) / at.scale;
                const int row = (y - at.offsetY) / at.scale;
                // Here the right edge is tested in screen columns, offset + page width × scale,
                // rather than through the derived column.
                const bool inside = x >= at.offsetX && y >= at.offsetY && x < at.offsetX + kScreenWidth * at.scale &&
                                    row >= c.first && row <= c.last && row < kScreenHeight;
                const std::uint8_t expected = inside ? page[row * kScreenWidth + column] : 0xEE;
                ASSERT_EQ(target[static_cast<std::size_t>(y) * pitch + x], expected)
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

namespace {

// Every way of converting a row at scale 1 this processor can run, each held to the
// definition; ConvertRows above checks the one convertRows chooses.
using LineConverter = Variant<void(const std::uint8_t* source, const std::uint32_t* colours, std::uint32_t* line)>;

// The scalar converter is always listed; the gathering one is added only in x86 builds on a
// processor reporting AVX2.
std::vector<LineConverter> convertersHere() {
    std::vector<LineConverter> converters{{"Scalar", convertLine}};
#if DISCTRAIL_X86
    if (cpuHasAvx2()) {
        converters.push_back({"Gathering", convertLineGathering});
    }
#endif
    return converters;
}

class ConvertLine : public ::testing::TestWithParam<LineConverter> {};

} // namespace

// Each converter becomes its own test instance, named through VariantName.
INSTANTIATE_TEST_SUITE_P(Converters, ConvertLine, ::testing::ValuesIn(convertersHere()), VariantName());

TEST_P(ConvertLine, EachPixelIsItsIndexsColourAndNothingPastTheRow) {
    std::uint8_t source[kScreenWidth];
    std::uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // An odd multiplier times a nonzero i+1 below 2^32 is never zero and never repeats, so
        // each index has its own colour.
        colours[i] = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
    }
    for (int pattern = 0; pattern < 4; ++pattern) {
        for (int x = 0; x < kScreenWidth; ++x) {
            // The four patterns are an ascending ramp, a descending ramp, all zeros, and steps of
            // 7; values past 255 wrap in the cast.
            source[x] = static_cast<std::uint8_t>(pattern == 0 ? x : pattern == 1 ? 255 - x : pattern == 2 ? 0 : x * 7 + 3);
        }
        // One extra slot holds a sentinel, so a converter that writes past the row's end is
        // caught.
        std::uint32_t line[kScreenWidth + 1];
        line[kScreenWidth] = 0xDEADBEEF;
        GetParam().run(source, colours, line);
        for (int x = 0; x < kScreenWidth; ++x) {
            ASSERT_EQ(line[x], colours[source[x]]) << "pattern " << pattern << " at " << x;
        }
        EXPECT_EQ(line[kScreenWidth], 0xDEADBEEFu) << "pattern " << pattern;
    }
}
