// The program's icon at one size: its mark, three discs of a trail in the picture's
// flowing colours on a dark rounded square, the corners outside it transparent. Drawn
// for each size a menu, panel, title bar, file list or software centre asks for, 16 to
// 256 pixels, rather than scaled from one, each pixel covered by 8 x 8 samples.
//   draw_icon SIZE OUTPUT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Colour {
    double red, green, blue;
};

struct Disc {
    double x, y, radius;  // as fractions of the icon's side
    Colour colour;
};

// Back to front, as the program draws them: each later disc over the one before, down to
// the right and up, the trail's colours flowing from orange through pink to blue.
constexpr Disc kDiscs[] = {
    {0.31, 0.69, 0.225, {255, 122, 26}},
    {0.50, 0.50, 0.225, {243, 62, 170}},
    {0.69, 0.31, 0.225, {72, 120, 255}},
};
constexpr Colour kBackground{18, 18, 28};
constexpr double kCorner = 0.2;     // the square's corners' radius, a fraction of the side
constexpr double kRim = 0.06;       // a disc's darker rim, which tells it from the one below
constexpr int kSamples = 8;         // along each axis of a pixel

// Whether (x, y), in fractions of the side, lies inside the rounded square.
bool inSquare(double x, double y) {
    const double dx = std::max({kCorner - x, x - (1 - kCorner), 0.0});
    const double dy = std::max({kCorner - y, y - (1 - kCorner), 0.0});
    return x >= 0 && x < 1 && y >= 0 && y < 1 && dx * dx + dy * dy <= kCorner * kCorner;
}

Colour colourAt(double x, double y) {
    Colour colour = kBackground;
    for (const Disc& disc : kDiscs) {
        const double distance = std::hypot(x - disc.x, y - disc.y);
        if (distance <= disc.radius) {
            const double shade = distance > disc.radius - kRim ? 0.45 : 1.0;
            colour = Colour{disc.colour.red * shade, disc.colour.green * shade, disc.colour.blue * shade};
        }
    }
    return colour;
}

std::vector<unsigned char> drawMark(int size) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            double red = 0, green = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) / size;
                    const double y = (py + (sy + 0.5) / kSamples) / size;
                    if (inSquare(x, y)) {
                        const Colour colour = colourAt(x, y);
                        red += colour.red, green += colour.green, blue += colour.blue, covered += 1;
                    }
                }
            }
            unsigned char* pixel = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
            if (covered > 0) {
                pixel[0] = static_cast<unsigned char>(std::lround(red / covered));
                pixel[1] = static_cast<unsigned char>(std::lround(green / covered));
                pixel[2] = static_cast<unsigned char>(std::lround(blue / covered));
                pixel[3] = static_cast<unsigned char>(std::lround(255 * covered / (kSamples * kSamples)));
            }
        }
    }
    return rgba;
}

bool write(const char* path, int width, int height, const std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path, 0, rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "draw_icon: cannot write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 8 || size > 1024) {
        std::fprintf(stderr, "usage: draw_icon SIZE OUTPUT.png\n");
        return 2;
    }
    return write(argv[2], size, size, drawMark(size)) ? 0 : 1;
}
