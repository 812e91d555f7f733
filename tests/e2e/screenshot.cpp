/*
 * Measures screenshots held as row-by-row Rgb buffers: counts of black, non-black and off-level
 * pixels against a rectangle, colour tallies, uniformity of scale-sized blocks and the bounds of
 * what is lit, plus binary PPM writing and reading. Each function scans pixels independently
 * through Screenshot::at, which indexes the vector without a bounds check. The patch and area
 * passed to nonBlackInPatch and countMixedBlocks must therefore lie inside the picture.
 */
#include "screenshot.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

namespace {

// Integer division floors each level, so level 0 gives 0, level 1 gives 255/63 = 4, level 32 gives
// 8160/63 = 129, and level 63 gives 255. The other 192 entries stay false.
std::array<bool, 256> displayableLevels() {
    std::array<bool, 256> levels{};
    for (int level = 0; level < 64; ++level) {
        levels[level * 255 / 63] = true;
    }
    return levels;
}

// Packs red into the high byte and blue into the low byte, so (1,2,3) becomes 0x010203.
// commonestColour undoes this with shifts and truncating casts.
std::uint32_t packed(const Rgb& colour) {
    return static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8 |
           colour.blue;
}

} // namespace

std::string describe(const Rect& rect) {
    std::ostringstream text;
    text << rect.width << "x" << rect.height << " at (" << rect.left << "," << rect.top << ")";
    return text.str();
}

std::string describe(const Rgb& colour) {
    std::ostringstream text;
    text << "(" << int(colour.red) << "," << int(colour.green) << "," << int(colour.blue) << ")";
    return text.str();
}

bool isDisplayableIntensity(std::uint8_t value) {
    // A function-local static, so the table is built once on the first call.
    static const std::array<bool, 256> levels = displayableLevels();
    return levels[value];
}

// Makes a single row-major pass. The first outside and first undisplayable positions are therefore
// the topmost, then leftmost, of their kind. Black pixels outside the rectangle are not counted at
// all.
PixelCounts countPixels(const Screenshot& picture, const Rect& inside) {
    PixelCounts counts;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& pixel = picture.at(x, y);
            const bool in = inside.contains(x, y);
            if (!pixel.isBlack()) {
                (in ? counts.nonBlackInside : counts.nonBlackOutside) += 1;
                if (!in && counts.firstOutsideX < 0) {
                    counts.firstOutsideX = x;
                    counts.firstOutsideY = y;
                }
            } else if (in) {
                counts.blackInside += 1;
            }
            if (!isDisplayableIntensity(pixel.red) || !isDisplayableIntensity(pixel.green) ||
                !isDisplayableIntensity(pixel.blue)) {
                // Tested before the increment, so only the first off-level pixel is kept as the
                // example.
                if (counts.undisplayable == 0) {
                    counts.firstUndisplayable = pixel;
                    counts.firstUndisplayableX = x;
                    counts.firstUndisplayableY = y;
                }
                counts.undisplayable += 1;
            }
        }
    }
    return counts;
}

std::size_t distinctColours(const Screenshot& picture) {
    std::unordered_set<std::uint32_t> colours;
    for (const Rgb& pixel : picture.pixels) {
        colours.insert(packed(pixel));
    }
    return colours.size();
}

Commonest commonestColour(const Screenshot& picture) {
    // An ordered map walked by ascending packed value. Because the test is a strict >, a tie goes
    // to the colour with the smallest packed value. An empty picture gives black with count 0.
    std::map<std::uint32_t, long> counts;
    for (const Rgb& pixel : picture.pixels) {
        counts[packed(pixel)] += 1;
    }
    Commonest best{{0, 0, 0}, 0};
    for (const auto& [colour, count] : counts) {
        if (count > best.count) {
            best = {{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                     static_cast<std::uint8_t>(colour)},
                    count};
        }
    }
    return best;
}

long countOutside(const Screenshot& picture, const Rect& area, const Rgb& colour) {
    long count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            count += !area.contains(x, y) && picture.at(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

long nonBlackInPatch(const Screenshot& picture, int left, int top, int size) {
    long count = 0;
    for (int y = top; y < top + size; ++y) {
        for (int x = left; x < left + size; ++x) {
            count += picture.at(x, y).isBlack() ? 0 : 1;
        }
    }
    return count;
}

BlockCounts countMixedBlocks(const Screenshot& picture, const Rect& area, int scale) {
    BlockCounts counts;
    // Only whole blocks are counted. With width 10 and scale 3, blocks start at columns 0, 3 and
    // 6, and column 9 is never looked at.
    for (int top = area.top; top + scale <= area.top + area.height; top += scale) {
        for (int left = area.left; left + scale <= area.left + area.width; left += scale) {
            counts.blocks += 1;
            const Rgb& first = picture.at(left, top);
            bool uniform = true;
            bool allNonBlack = true;
            for (int y = top; y < top + scale; ++y) {
                for (int x = left; x < left + scale; ++x) {
                    // Every pixel is compared with the block's top-left one. At scale 1 that is
                    // the pixel itself, so no block is mixed.
                    uniform = uniform && picture.at(x, y) == first;
                    allNonBlack = allNonBlack && !picture.at(x, y).isBlack();
                }
            }
            if (!uniform) {
                counts.mixed += 1;
                counts.mixedNonBlackOnly += allNonBlack ? 1 : 0;
                if (counts.firstMixedX < 0) {
                    counts.firstMixedX = left;
                    counts.firstMixedY = top;
                }
            }
        }
    }
    return counts;
}

// Starts with an inverted box (left at width, right at -1) so that the first non-black pixel sets
// all four edges.
Rect nonBlackBounds(const Screenshot& picture) {
    int left = picture.width;
    int top = picture.height;
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!picture.at(x, y).isBlack()) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // right still at -1 means no pixel was non-black.
    return right < 0 ? Rect{0, 0, 0, 0} : Rect{left, top, right - left + 1, bottom - top + 1};
}

void writePpm(const Screenshot& picture, const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    // P6 header: width, height, then a maximum of 255, meaning one byte per channel follows in
    // red, green, blue order.
    file << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (const Rgb& pixel : picture.pixels) {
        file.put(static_cast<char>(pixel.red)).put(static_cast<char>(pixel.green)).put(static_cast<char>(pixel.blue));
    }
}

Screenshot readPpm(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    file >> magic >> width >> height >> maximum;
    // Without this, the first pixel byte would be read as the separator after the maximum value.
    file.get();  // the one whitespace character before the pixels
    Screenshot picture;
    // Any bad header yields a 0x0 picture rather than an error.
    if (!file || magic != "P6" || maximum != 255 || width <= 0 || height <= 0) {
        return picture;
    }
    // The pixels are read straight into the vector, which works only because Rgb has no padding.
    static_assert(sizeof(Rgb) == 3, "a pixel as the file lays it out");
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * height);
    // A file shorter than width x height x 3 bytes also yields the empty picture.
    if (!file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * sizeof(Rgb)))) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    return picture;
}
