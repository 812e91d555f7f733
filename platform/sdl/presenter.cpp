/*
 * Helpers that the presenters share: mapping the palette's levels to pixel values of a given
 * format, and the one way out when the picture can no longer be shown, which reports a fault line
 * and ends the process.
 */
#include "platform/sdl/presenter.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/fault_line.h"
#include "platform/core/page_convert.h"
#include "platform/process/fault_report.h"
#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"

void mapPalette(const SDL_PixelFormat* format, const PageAndPalette& picture, std::uint32_t* colours) {
    for (int i = 0; i < kPaletteSize; ++i) {
        // Each of kPaletteSize entries gets its three levels turned to intensities by
        // levelIntensity, then packed by SDL_MapRGB for `format`, so `colours` must hold
        // kPaletteSize entries.
        colours[i] = SDL_MapRGB(format, levelIntensity(picture.levels[i][0]), levelIntensity(picture.levels[i][1]),
                                levelIntensity(picture.levels[i][2]));
    }
}

void failToShow(const char* what) {
    char why[200];
    // snprintf truncates a long SDL error to fit, so the fault line never overruns these buffers.
    std::snprintf(why, sizeof why, "%s: %s", what, sdlFailure());
    char text[300];
    describeFault(text, sizeof text, Fault::NoPicture, why);
    reportFault(text);
    // At once, from the refresh thread: exit's clean-up would race the program's thread.
    std::_Exit(1);
}
