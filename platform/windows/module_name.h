// The program's name from the path of its exe, as Windows gives it: UTF-16, with either
// separator. A pure function, so that names of every kind can be checked.
#pragma once

#include <cstddef>

// The longest name: a file name holds at most 255 UTF-16 units, each at most three bytes
// of UTF-8 (a pair of two makes four).
constexpr std::size_t kProgramNameSize = 255 * 3 + 1;

// Writes the file name less directory and extension (from its last dot, unless that
// starts the name) into `name` as UTF-8; "disctrail" where nothing is left.
void nameFromModulePath(const wchar_t* path, char (&name)[kProgramNameSize]);
