// SDL's errors on Windows, in words fit for a fault line.
//
// Where a Windows call fails, SDL appends the reason Windows gives for the thread's last
// error. Some calls fail without setting one (CreateWindow under a display that refuses
// the window, say), and SDL then passes on whatever an earlier call left behind: most
// often "Environment variable not found." from its own reads of its hints, or "The
// operation completed successfully." Such a reason is not the failure's; the line keeps
// SDL's own words and drops it.
#pragma once

#include <windows.h>

#include <cstddef>

// The reason Windows gives for `code`, as SDL words it: the system's message in UTF-8, up
// to its line break.
void systemReason(DWORD code, char* reason, std::size_t reasonSize);
