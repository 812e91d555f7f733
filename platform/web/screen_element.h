// The page element that holds the canvas, the one that goes full screen: where the
// picture sits in it, the switch between full screen and a window, and the pointer over
// it.
#pragma once

// Lays the picture out now and again whenever the window's size or full screen changes:
// full screen, scaled by the largest whole factor of device pixels that fits, centred on
// black; otherwise 640x480 page pixels, centred in the page. Until stopFittingScreen,
// which also leaves full screen and shows the pointer again.
void startFittingScreen();
void stopFittingScreen();

// Full screen to a window, or back. Only within a key or click handler: browsers grant
// full screen to a person's gesture alone.
void switchFullScreen();

void showPointer(bool visible);
