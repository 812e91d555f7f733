// The page element that holds the canvas, the one that goes full screen: the switch
// between full screen and a window, and the pointer over it. The page itself
// (index.html) says how to enter and leave full screen in the browser at hand, and lays
// the picture out in the element, full screen or not.
#pragma once

// Full screen to a window, or back. Only within a key or click handler: browsers grant
// full screen to a person's gesture alone.
void switchFullScreen();

// Once the run is over: out of full screen, the pointer shown again.
void leaveScreen();

void showPointer(bool visible);
