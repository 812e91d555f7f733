// Which display a run on a Linux desktop takes. Where the environment names a Wayland
// compositor and asks for no other video driver (SDL_VIDEODRIVER unset, or naming wayland
// first), the compositor's own refresher (platform/wayland/) comes first: it draws the
// picture at the output's own pixels, crisp at every scale, with no GL. Otherwise, and
// where that compositor does not answer, SDL's, on X before anything else.
#pragma once

#include <cstdlib>
#include <cstring>

// Whether a Wayland compositor can be reached by name: libwayland looks for a relative
// name in XDG_RUNTIME_DIR, and where that is unset it only complains on standard error.
inline bool waylandNamed() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return name != nullptr && name[0] != 0 && (name[0] == '/' || (runtime != nullptr && runtime[0] != 0));
}

inline bool waylandComesFirst() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return waylandNamed() && (driver == nullptr || std::strncmp(driver, "wayland", 7) == 0);
}
