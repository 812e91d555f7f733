// The page element that holds the canvas, the one that goes full screen: the switch
// between full screen and a window, and the pointer over it. The page itself
// (index.html) says how to enter and leave full screen in the browser at hand, and lays
// the picture out in the element, full screen or not.
#pragma once

// Full screen to a window, or back. Only within a key or click handler: browsers grant
// full screen to a person's gesture alone.
void switchFullScreen();

// Whether the browser took full screen away since the last call, rather than the page's
// own switch: by Escape, F11 or a phone's gesture back, where the page cannot have those
// keys. The window was closed under the run, and the run ends as it would on the
// desktop.
bool fullScreenTakenAway();

// Once the run is over: out of full screen, the pointer shown again.
void leaveScreen();

void showPointer(bool visible);
