/*
 * Gives a window on an 8-bit PseudoColor screen a writable colormap of its own and fills its cells
 * with the palette. pseudoColorVisual decides whether the default visual can hold one,
 * makePaletteColormap creates and attaches the map, and storePalette fills it.
 */
#include "platform/x11/colormap.h"

#include <X11/Xutil.h>

#include "platform/core/page_convert.h"
#include "platform/display.h"
#include "platform/x11/errors.h"

unsigned long pseudoColorVisual(Display* display) {
    const int screen = DefaultScreen(display);
    const Visual* visual = DefaultVisual(display, screen);
    // 0 stands for no fitting visual: PseudoColor, 8 bits deep, with a cell for every palette
    // entry.
    return visual->c_class == PseudoColor && DefaultDepth(display, screen) == 8 && visual->map_entries >= kPaletteSize
               ? XVisualIDFromVisual(const_cast<Visual*>(visual))
               : 0;
}

Colormap makePaletteColormap(Display* display, Window window, bool install) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return None;
    }
    // Errors on the create request are tracked from its serial, so a refused map returns None with
    // nothing attached.
    expectXErrors(display);
    const unsigned long from = nextXRequest(display);
    const Colormap colormap = XCreateColormap(display, window, attributes.visual, AllocAll);
    const bool refused = xErrorSince(display, from) != Success;
    stopExpectingXErrors(display);
    if (refused) {
        return None;
    }
    XSetWindowColormap(display, window, colormap);
    if (install) {
        XInstallColormap(display, colormap);
    }
    return colormap;
}

void storePalette(Display* display, Colormap colormap, const std::uint8_t (*levels)[3]) {
    XColor cells[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i) {
        // Cell i holds palette entry i, all cells stored in one request.
        cells[i].pixel = static_cast<unsigned long>(i);
        // Times 257 stretches an 8-bit level to X's 16-bit channel: 255 becomes 65535, 128 becomes
        // 32896.
        cells[i].red = static_cast<unsigned short>(levelIntensity(levels[i][0]) * 257);
        cells[i].green = static_cast<unsigned short>(levelIntensity(levels[i][1]) * 257);
        cells[i].blue = static_cast<unsigned short>(levelIntensity(levels[i][2]) * 257);
        cells[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, colormap, cells, kPaletteSize);
}
