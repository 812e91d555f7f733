// Saves the root window of an X display as PNG files: how the README's picture and the
// program's icons are made. Each output is the whole screen, or with SIZE: before its
// path, the square in the middle of the screen (as high as the screen) scaled down to
// SIZE x SIZE by averaging; all of them from one look at the screen.
//   screenshot OUTPUT.png                  (the display is taken from DISPLAY)
//   screenshot 256:ICON.png 48:SMALL.png ...
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rgb {
    unsigned char red, green, blue;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

bool writePng(const Picture& picture, const char* path) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::perror(path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&picture.pixels[static_cast<std::size_t>(y) * picture.width]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

// The middle square of `screen`, as high as it is, scaled to size x size: each output
// pixel the average of the screen's pixels its area covers, in part where it covers
// part of one.
Picture middleSquare(const Picture& screen, int size) {
    const int side = std::min(screen.width, screen.height);
    const int left = (screen.width - side) / 2;
    const int top = (screen.height - side) / 2;
    const double ratio = static_cast<double>(side) / size;
    Picture square{size, size, std::vector<Rgb>(static_cast<std::size_t>(size) * size)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            double area = 0;
            for (int sy = static_cast<int>(y * ratio); sy < (y + 1) * ratio && sy < side; ++sy) {
                const double coverY = std::min<double>(sy + 1, (y + 1) * ratio) - std::max<double>(sy, y * ratio);
                for (int sx = static_cast<int>(x * ratio); sx < (x + 1) * ratio && sx < side; ++sx) {
                    const double cover =
                        coverY * (std::min<double>(sx + 1, (x + 1) * ratio) - std::max<double>(sx, x * ratio));
                    const Rgb& pixel = screen.pixels[static_cast<std::size_t>(top + sy) * screen.width + left + sx];
                    sum[0] += cover * pixel.red;
                    sum[1] += cover * pixel.green;
                    sum[2] += cover * pixel.blue;
                    area += cover;
                }
            }
            square.pixels[static_cast<std::size_t>(y) * size + x] =
                Rgb{static_cast<unsigned char>(sum[0] / area + 0.5), static_cast<unsigned char>(sum[1] / area + 0.5),
                    static_cast<unsigned char>(sum[2] / area + 0.5)};
        }
    }
    return square;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshot [SIZE:]OUTPUT.png...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screenshot: cannot open the X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screenshot: cannot read the screen\n");
        return 1;
    }
    Picture screen{image->width, image->height, std::vector<Rgb>(static_cast<std::size_t>(image->width) * image->height)};
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            screen.pixels[static_cast<std::size_t>(y) * image->width + x] =
                Rgb{static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)),
                    static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)),
                    static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask))};
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);

    for (int i = 1; i < argc; ++i) {
        const char* output = argv[i];
        const char* colon = std::strchr(output, ':');
        const bool ok = colon == nullptr ? writePng(screen, output)
                                         : writePng(middleSquare(screen, std::atoi(output)), colon + 1);
        if (!ok) {
            return 1;
        }
    }
    return 0;
}
