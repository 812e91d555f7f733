/*
 * Derives the program's name from its exe's path, strips directory and extension, and works it out
 * only once for the whole run.
 */
#include "platform/process/program_name.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "platform/windows/module_name.h"

void nameFromModulePath(const wchar_t* path, char (&name)[kProgramNameSize]) {
    const wchar_t* file = path;
    for (const wchar_t* at = path; *at != 0; ++at) {
        if (*at == L'\\' || *at == L'/') {
            file = at + 1;
        }
    }
    int length = static_cast<int>(std::wcslen(file));
    // Only the last dot cuts, and not one that starts the name: C:\Games\disc.trail.exe gives
    // disc.trail, while .exe stays whole.
    if (const wchar_t* dot = std::wcsrchr(file, L'.'); dot != nullptr && dot != file) {
        length = static_cast<int>(dot - file);
    }
    const int written =
        WideCharToMultiByte(CP_UTF8, 0, file, length, name, static_cast<int>(sizeof name - 1), nullptr, nullptr);
    // Failure returns 0, a name too long for the buffer among it, which leaves the name empty for
    // the default.
    name[written > 0 ? written : 0] = 0;
    if (name[0] == 0) {
        std::strcpy(name, "disctrail");
    }
}

const char* programName() {
    // Worked out once, by whichever thread asks first. A path may be longer than
    // MAX_PATH; Windows' own limit is 32767 units.
    static const struct Name {
        char text[kProgramNameSize];
        Name() {
            static wchar_t path[32768];
            const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
            // A full buffer means a cut-short path and 0 means failure: either empties the path,
            // and so the name.
            path[length < sizeof path / sizeof path[0] ? length : 0] = 0;
            nameFromModulePath(path, text);
        }
    } name;
    return name.text;
}
