#include "platform/sdl/video_start.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/sdl/sdl_failure.h"
#include "platform/sdl/window_system.h"

bool startVideo(char* failure, std::size_t failureSize) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!prepareVideo(failure, failureSize)) {
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
            std::snprintf(failure, failureSize, "%s", sdlFailure());
        } else {
            describeNoDisplay(failure, failureSize);
        }
        return false;
    }
    // Read when the window's surface is first made: on X, the shared-memory one, not one
    // behind a GL renderer, which costs far more CPU and memory for the same picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Wayland lets no program move the pointer; SDL would fake a move by taking the
    // pointer over in relative mode, which is not what a move is.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
    return true;
}
