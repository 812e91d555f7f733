// SDL's video started on a real display, or one line saying why none answered.
//
// Which displays count as real, what SDL must know of one before it starts, and how the
// line names what the environment pointed at are the window system's (window_system.h).
#pragma once

#include <cstddef>

// Starts SDL's video on the first real display that answers, told what it must know of
// it beforehand. False, with the reason, where none does.
bool startVideo(char* failure, std::size_t failureSize);
