/*
 * Looks through every object loaded into the process for a file named libSDL3.*, from whatever
 * directory.
 */
#include "platform/x11/loaded_sdl.h"

#include <link.h>

#include <cstring>

bool sdl3Underneath() {
    const auto isSdl3 = [](dl_phdr_info* library, std::size_t, void*) {
        const char* slash = std::strrchr(library->dlpi_name, '/');
        return std::strncmp(slash != nullptr ? slash + 1 : library->dlpi_name, "libSDL3.", 8) == 0 ? 1 : 0;
    };
    return dl_iterate_phdr(isSdl3, nullptr) != 0;
}
