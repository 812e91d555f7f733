// Which SDL serves the program's SDL2 calls, as the process loaded it.
#pragma once

// Whether they are served by SDL 3: sdl2-compat, the SDL2 of newer distributions (Fedora
// 42 and later, Arch since 2025), implements SDL2's API over SDL 3, which it loads beside
// itself as libSDL3. SDL 3 draws on screens SDL2 draws on, but not on every one.
bool sdl3Underneath();
