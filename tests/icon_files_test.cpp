// The program's icons as the desktop and Windows read them: every size a menu, panel,
// title bar or file list asks for, each a PNG of that size with alpha, and the Windows
// icon's directory saying of each of its images what the image is.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

unsigned bigEndian32(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at]) << 24 | static_cast<unsigned>(bytes[at + 1]) << 16 |
           static_cast<unsigned>(bytes[at + 2]) << 8 | bytes[at + 3];
}

unsigned littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// What a PNG's header says of it: its size, and its bits a pixel (32 for 8-bit RGBA).
struct PngHeader {
    bool valid = false;
    unsigned width = 0, height = 0, bitsPerPixel = 0;
};

PngHeader readPngHeader(const std::vector<unsigned char>& bytes, std::size_t at) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader header;
    if (bytes.size() < at + 29 || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin() + at) ||
        std::string(bytes.begin() + at + 12, bytes.begin() + at + 16) != "IHDR") {
        return header;
    }
    const unsigned depth = bytes[at + 24];
    const unsigned colourType = bytes[at + 25];
    const unsigned channels = colourType == 6 ? 4 : colourType == 2 ? 3 : colourType == 4 ? 2 : 1;
    return PngHeader{true, bigEndian32(bytes, at + 16), bigEndian32(bytes, at + 20), depth * channels};
}

const unsigned kSizes[] = {16, 24, 32, 48, 64, 128, 256};

class HicolorIcon : public testing::TestWithParam<unsigned> {};

TEST_P(HicolorIcon, IsAPngOfItsSizeWithAlpha) {
    const unsigned size = GetParam();
    const std::string path = std::string(DISCTRAIL_SOURCE_DIR) + "/data/icons/hicolor/" + std::to_string(size) + "x" +
                             std::to_string(size) + "/apps/org.disctrail.disctrail.png";
    const PngHeader header = readPngHeader(readAll(path), 0);
    ASSERT_TRUE(header.valid) << path;
    EXPECT_EQ(header.width, size);
    EXPECT_EQ(header.height, size);
    EXPECT_EQ(header.bitsPerPixel, 32u) << "8-bit red, green, blue and alpha";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HicolorIcon, testing::ValuesIn(kSizes));

TEST(WindowsIcon, HoldsEverySizeEachAsItsDirectorySays) {
    const std::vector<unsigned char> ico = readAll(std::string(DISCTRAIL_SOURCE_DIR) + "/data/icons/disctrail.ico");
    ASSERT_GE(ico.size(), 6u);
    ASSERT_EQ(littleEndian(ico, 2, 2), 1u) << "not an icon";
    const unsigned count = littleEndian(ico, 4, 2);
    ASSERT_EQ(count, std::size(kSizes));
    ASSERT_GE(ico.size(), 6u + 16u * count);
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const unsigned width = ico[entry] == 0 ? 256 : ico[entry];
        const unsigned height = ico[entry + 1] == 0 ? 256 : ico[entry + 1];
        const unsigned bits = littleEndian(ico, entry + 6, 2);
        const unsigned length = littleEndian(ico, entry + 8, 4);
        const unsigned offset = littleEndian(ico, entry + 12, 4);
        EXPECT_EQ(width, kSizes[i]) << "image " << i;
        ASSERT_LE(std::size_t{offset} + length, ico.size()) << "image " << i << " lies beyond the file";
        const PngHeader image = readPngHeader(ico, offset);
        ASSERT_TRUE(image.valid) << "image " << i << " is no PNG";
        EXPECT_EQ(image.width, width) << "image " << i;
        EXPECT_EQ(image.height, height) << "image " << i;
        EXPECT_EQ(image.bitsPerPixel, bits) << "image " << i << ": its directory says " << bits << " bits a pixel";
    }
}

} // namespace
