// The session's D-Bus, as the libraries the display uses find it.
#pragma once

// Where no session bus is known, tells libdbus an address that launches none. Only while
// no other thread exists: it changes the environment.
void keepDBusFromLaunchingABus();
