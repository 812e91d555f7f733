#include "platform/sdl/presenter.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "platform/core/page_convert.h"
#include "platform/process/program_name.h"

void mapPalette(const SDL_PixelFormat* format, const PageAndPalette& picture, std::uint32_t* colours) {
    for (int i = 0; i < kPaletteSize; ++i) {
        colours[i] = SDL_MapRGB(format, levelIntensity(picture.levels[i][0]), levelIntensity(picture.levels[i][1]),
                                levelIntensity(picture.levels[i][2]));
    }
}

void failToShow(const char* what) {
    char line[300];
    const int length = std::snprintf(line, sizeof line, "%s: cannot show the picture: %s: %s\n", programName(), what,
                                     SDL_GetError());
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, line, static_cast<std::size_t>(std::min<int>(length, sizeof line - 1)));
    _exit(1);
}
