/*
 * Trims from SDL's error text a trailing reason that comes from a leftover Windows error,
 * comparing it with the system's own wording of each such error.
 */
#include "platform/windows/sdl_failure.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/sdl/sdl_failure.h"

void systemReason(DWORD code, char* reason, std::size_t reasonSize) {
    wchar_t message[512];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, message,
                                        static_cast<DWORD>(sizeof message / sizeof message[0]), nullptr);
    // FormatMessageW returns 0 when it fails, which leaves an empty message here.
    message[length] = L'\0';
    if (wchar_t* end = std::wcschr(message, L'\r')) {
        *end = L'\0';
    }
    reason[0] = '\0';
    // A failed conversion, including a reason too long for the buffer, leaves the reason empty,
    // and an empty reason is never trimmed.
    if (WideCharToMultiByte(CP_UTF8, 0, message, -1, reason, static_cast<int>(reasonSize), nullptr, nullptr) == 0) {
        reason[0] = '\0';
    }
}

const char* sdlFailure() {
    // One buffer per thread, good until that thread's next call.
    thread_local char text[512];
    std::snprintf(text, sizeof text, "%s", SDL_GetError());
    constexpr DWORD kLeftOver[] = {ERROR_SUCCESS, ERROR_ENVVAR_NOT_FOUND};
    for (const DWORD leftOver : kLeftOver) {
        char reason[400];
        systemReason(leftOver, reason, sizeof reason);
        const std::size_t textLength = std::strlen(text);
        const std::size_t reasonLength = std::strlen(reason);
        // "Couldn't create window: Environment variable not found." ends with the reason after ":
        // ", so the text is cut just before the colon.
        if (reasonLength > 0 && textLength >= reasonLength + 2 &&
            std::strcmp(text + textLength - reasonLength, reason) == 0 &&
            std::strncmp(text + textLength - reasonLength - 2, ": ", 2) == 0) {
            text[textLength - reasonLength - 2] = '\0';
        }
    }
    return text;
}
