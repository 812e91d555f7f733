// Saves the root window of an X display as a PNG file: how the README's picture is made.
//   screenshot OUTPUT.png                  (the display is taken from DISPLAY)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// Rows of these are handed to libpng as raw bytes, three per pixel with red first, to match
// PNG_COLOR_TYPE_RGB at 8 bits.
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
    // libpng reports a failure by jumping back here. The write structures and the file are
    // released before returning false.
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
        // Rows lie one after another in the flat vector, so row y begins at element y * width.
        png_write_row(png, reinterpret_cast<png_const_bytep>(&picture.pixels[static_cast<std::size_t>(y) * picture.width]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png\n");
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
    // Reads the whole root at its current size, with all planes, in ZPixmap format so that
    // XGetPixel returns each pixel's full value.
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "screenshot: cannot read the screen\n");
        return 1;
    }
    Picture screen{image->width, image->height, std::vector<Rgb>(static_cast<std::size_t>(image->width) * image->height)};
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Each channel is masked and shifted down by the position of its mask's lowest set
            // bit. For example, a red_mask of 0xff0000 gives a shift of 16 and leaves red in the
            // low byte.
            screen.pixels[static_cast<std::size_t>(y) * image->width + x] =
                Rgb{static_cast<unsigned char>((pixel & image->red_mask) >> __builtin_ctzl(image->red_mask)),
                    static_cast<unsigned char>((pixel & image->green_mask) >> __builtin_ctzl(image->green_mask)),
                    static_cast<unsigned char>((pixel & image->blue_mask) >> __builtin_ctzl(image->blue_mask))};
        }
    }
    // The pixels have been copied into `screen`, so the image and the connection can be released
    // before the file is written.
    XDestroyImage(image);
    XCloseDisplay(display);

    return writePng(screen, argv[1]) ? 0 : 1;
}
