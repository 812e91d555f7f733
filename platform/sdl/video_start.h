// SDL's video started on a real display, or one line saying why none answered.
//
// Left to itself, SDL 2.26 falls back to drivers that show nothing when no X or Wayland
// server answers, and a run nobody can see cannot be ended either; so only real displays
// are tried, and where none answers the line names what the environment pointed at.
#pragma once

#include <cstddef>

// An empty DISPLAY or WAYLAND_DISPLAY names no server; dropped from the environment, so
// that neither SDL nor libwayland goes looking for a server by an empty name. Call
// before any other thread exists, since nothing may change the environment while
// another thread may read it.
void forgetEmptyDisplayNames();

// Starts SDL's video on the first real display that answers, told what it must know of
// an X server beforehand. False, with the reason and SDL shut down again, where none does.
bool startVideo(char* failure, std::size_t failureSize);
