// The program's icons as the desktop and Windows read them: every size a menu, panel,
// title bar, file list or software centre asks for, each a PNG of that size with alpha
// showing the one mark (three discs of a trail on a dark rounded square, its corners
// clear), and the Windows icon holding those very images, its directory saying of each
// what it is.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

std::string hicolorPath(unsigned size) {
    return std::string(DISCTRAIL_SOURCE_DIR) + "/data/icons/hicolor/" + std::to_string(size) + "x" +
           std::to_string(size) + "/apps/org.disctrail.disctrail.png";
}

struct Rgba {
    int red, green, blue, alpha;
};

// What the mark shows at a point given as fractions of the side, as a person sees it at
// any size: each disc's colour at its centre, the dark square between them, and nothing
// at the corners, which the square's rounding leaves out.
struct MarkPoint {
    const char* what;
    double x, y;
    Rgba colour;
};

const MarkPoint kMarkPoints[] = {
    {"the first disc, orange, lower left", 0.31, 0.69, {255, 122, 26, 255}},
    {"the second disc, pink, in the middle", 0.50, 0.50, {243, 62, 170, 255}},
    {"the last disc, blue, upper right", 0.69, 0.31, {72, 120, 255, 255}},
    {"the square, upper left", 0.22, 0.22, {18, 18, 28, 255}},
    {"the square, lower right", 0.78, 0.78, {18, 18, 28, 255}},
    {"the top left corner", 0.0, 0.0, {0, 0, 0, 0}},
    {"the top right corner", 0.999, 0.0, {0, 0, 0, 0}},
    {"the bottom left corner", 0.0, 0.999, {0, 0, 0, 0}},
    {"the bottom right corner", 0.999, 0.999, {0, 0, 0, 0}},
};

class HicolorIcon : public testing::TestWithParam<unsigned> {};

TEST_P(HicolorIcon, IsAPngOfItsSizeWithAlpha) {
    const unsigned size = GetParam();
    const std::string path = hicolorPath(size);
    const PngHeader header = readPngHeader(readAll(path), 0);
    ASSERT_TRUE(header.valid) << path;
    EXPECT_EQ(header.width, size);
    EXPECT_EQ(header.height, size);
    EXPECT_EQ(header.bitsPerPixel, 32u) << "8-bit red, green, blue and alpha";
}

// The same mark at every size, not a picture at some and the mark at others: read through
// libpng as a desktop reads it.
TEST_P(HicolorIcon, ShowsTheMark) {
    const unsigned size = GetParam();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, hicolorPath(size).c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    ASSERT_EQ(image.width, size);
    for (const MarkPoint& point : kMarkPoints) {
        const auto x = static_cast<std::size_t>(point.x * size);
        const auto y = static_cast<std::size_t>(point.y * size);
        const unsigned char* pixel = &rgba[(y * size + x) * 4];
        const Rgba seen{pixel[0], pixel[1], pixel[2], pixel[3]};
        // Within a few levels: a pixel's samples are averaged, and at 16 pixels the
        // square's rounding reaches into the corner's pixel a little.
        EXPECT_LE(std::abs(seen.alpha - point.colour.alpha), 8) << point.what << " at (" << x << ", " << y << ")";
        if (point.colour.alpha != 0) {
            EXPECT_LE(std::abs(seen.red - point.colour.red), 8) << point.what;
            EXPECT_LE(std::abs(seen.green - point.colour.green), 8) << point.what;
            EXPECT_LE(std::abs(seen.blue - point.colour.blue), 8) << point.what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, HicolorIcon, testing::ValuesIn(kSizes));

TEST(WindowsIcon, HoldsEveryHicolorIconEachAsItsDirectorySays) {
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
        const std::vector<unsigned char> hicolor = readAll(hicolorPath(kSizes[i]));
        EXPECT_TRUE(length == hicolor.size() && std::equal(hicolor.begin(), hicolor.end(), ico.begin() + offset))
            << "image " << i << " is not the hicolor icon of " << kSizes[i] << " pixels";
    }
}

} // namespace
