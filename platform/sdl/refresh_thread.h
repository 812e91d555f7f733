// SDL's refresher (platform/desktop/refresher.h): its thread opens the window, then in
// cycles takes in the window's events, takes what the program changed under the lock, and
// shows it, then sleeps 10 ms; at the end it closes the window and shuts SDL's video down.
//
// Which thread calls SDL. The refresh thread makes every SDL call of the run, video and
// events included, but these, which the program's thread makes: creating the refresh
// thread, and reading SDL's error where it cannot be created (kSdlRefresher's start);
// waiting for it to end, and then SDL_Quit (its finish). Nothing else in the program calls
// SDL.
//
// A system that wants SDL's video and events on the process's first thread (macOS does)
// would swap the two threads' places: main would start the animation on a thread of its
// own and run the refresh loop itself, where the start now creates it; closeDisplay would
// only ask the loop to end, and the first thread, once the loop returns, would wait for the
// animation's thread, call SDL_Quit and end the process with the animation's status. One
// more thing would move with it: the process's end. Today the animation's thread ends the
// process, with std::exit at the end of the run and where the display cannot be opened
// (openDisplay's fault line); on such a system it would hand its status to the first thread
// instead. display.h's calls and gShared's lock stay as they are: the animation never
// calls SDL.
#pragma once

#include "platform/desktop/refresher.h"

extern const Refresher kSdlRefresher;
