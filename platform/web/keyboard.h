// Key presses from the browser, while the display is open: the program's keys into its
// queue, Alt+Enter to the full-screen switch (once, however long it is held), Alt alone
// kept from the browser's menu bar, and Escape left to the browser, whose own way out of
// full screen it is.
#pragma once

void listenToKeys();
void stopListeningToKeys();
