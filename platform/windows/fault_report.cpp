// A program of the windows subsystem has no console to write to: the reason goes into a
// message box, titled with the program's name, and onto standard error as well, for a
// caller that gave the program one.
#include "platform/process/fault_report.h"

#include <windows.h>

#include <cstdio>

#include "platform/process/program_name.h"
#include "platform/windows/module_name.h"

void reportFault(const char* text) {
    std::fprintf(stderr, "%s: %s\n", programName(), text);
    std::fflush(stderr);
    wchar_t title[kProgramNameSize] = {};
    wchar_t message[1024] = {};
    MultiByteToWideChar(CP_UTF8, 0, programName(), -1, title, sizeof title / sizeof title[0] - 1);
    MultiByteToWideChar(CP_UTF8, 0, text, -1, message, sizeof message / sizeof message[0] - 1);
    // Above the program's own full-screen window, which may still cover the screen, and
    // given the keyboard, so that Enter dismisses it.
    MessageBoxW(nullptr, message, title, MB_OK | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}
