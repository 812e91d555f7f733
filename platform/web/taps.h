// Taps on a touch screen, while the display is open: a tap ends the run as a key does
// (tap.h says what counts as one); a touch that moves, scrolls or pinches does not, and
// neither does a mouse's click.
#pragma once

void listenToTaps();
void stopListeningToTaps();
