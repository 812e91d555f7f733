// Key presses from the browser, while the display is open: the program's keys into its
// queue, Escape among them, Alt+Enter to the full-screen switch (once, however long it is
// held), and Alt alone kept from the browser's menu bar.
#pragma once

void listenToKeys();
void stopListeningToKeys();
