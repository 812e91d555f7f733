#include "platform/sdl/presenter.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/page_convert.h"
#include "platform/process/fault_report.h"
#include "platform/sdl/window_system.h"

void mapPalette(const SDL_PixelFormat* format, const PageAndPalette& picture, std::uint32_t* colours) {
    for (int i = 0; i < kPaletteSize; ++i) {
        colours[i] = SDL_MapRGB(format, levelIntensity(picture.levels[i][0]), levelIntensity(picture.levels[i][1]),
                                levelIntensity(picture.levels[i][2]));
    }
}

void failToShow(const char* what) {
    char text[300];
    std::snprintf(text, sizeof text, "cannot show the picture: %s: %s", what, sdlFailure());
    reportFault(text);
    // At once, from the refresh thread: exit's clean-up would race the program's thread.
    std::_Exit(1);
}
