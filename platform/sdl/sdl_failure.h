// SDL's last error, for a fault line: the system's own (platform/linux_desktop/sdl_video.cpp;
// on Windows without a system reason that an earlier call left behind,
// platform/windows/sdl_failure.cpp). Each thread has its own.
#pragma once

const char* sdlFailure();
