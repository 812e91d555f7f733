// The display's own thread: it opens the window, then in cycles takes in the window's
// events, takes what the program changed under the lock, and shows it, then sleeps
// 10 ms; at the end it closes the window and shuts SDL's video down. It makes every SDL
// call of the run but three, which the program's thread makes (shared_display.cpp):
// starting it, waiting for it, and then shutting SDL down.
#pragma once

// SDL's thread function; `fullScreenRequested` is non-null where full screen was asked
// for. Reports in gShared.started and gShared.open (with gShared.failure) whether the
// window opened, then runs until gShared.stop.
int refreshThread(void* fullScreenRequested);
