// The display's own thread: it opens the window, then in cycles takes in the window's
// events, takes what the program changed under the lock, and shows it, then sleeps
// 10 ms; at the end it closes the window and shuts SDL's video down.
//
// Which thread calls SDL. The refresh thread makes every SDL call of the run, video and
// events included, but three, which the program's thread makes (shared_display.cpp):
// creating the refresh thread, waiting for it to end, and then SDL_Quit. The program's
// thread otherwise only touches gShared under the lock, and never waits for the screen.
// Nothing else in the program calls SDL.
//
// A system that wants SDL's video and events on the process's first thread (macOS does)
// would swap the two threads' places and nothing else: main would start the animation on
// a thread of its own and run refreshThread itself, where openDisplay now creates it;
// closeDisplay would only ask the loop to end, and the first thread, once refreshThread
// returns, would wait for the animation's thread, call SDL_Quit and end the process with
// the animation's status. display.h's calls and gShared's lock stay as they are: the
// animation never calls SDL.
#pragma once

// SDL's thread function; `fullScreenRequested` is non-null where full screen was asked
// for. Reports in gShared.started and gShared.open (with gShared.failure) whether the
// window opened, then runs until gShared.stop.
int refreshThread(void* fullScreenRequested);
