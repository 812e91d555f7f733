// What the window hears: key presses, as the program's keys or Alt+Enter; a request to
// close it, or a close signal, as the key 255, 'k'; and the window's focus and showing,
// which decide whether the user has switched away. Nothing else is taken in.
#pragma once

#include "platform/core/key_queue.h"
#include "platform/sdl/window.h"

// What one refresh pass heard; more keys than the queue holds could never be read anyway.
struct IncomingKeys {
    KeyQueue keys;
    bool toggle;  // Alt+Enter, an odd number of times
};

// From now on SDL drops, as it takes them in, the events the program does not read (key
// releases, typed text, the pointer), so that a flood of input is not held in SDL's
// queue until the next refresh. Call once SDL's video is up.
void ignoreUnusedEvents();

// Every event waiting, and a close signal if one came.
void takeEvents(ScreenWindow& screen, IncomingKeys& incoming);
