// A Wayland compositor's own refresher (platform/desktop/refresher.h), where the compositor
// the environment names answers with what the picture needs: the picture in shared memory
// at the output's own pixels, each page pixel an exact NxN block, the largest whole N that
// fits, shown at the window's logical size; no GL, nothing drawn but when the compositor
// would take it.
//
//  [X] Full screen over an output through xdg-shell, with libdecor's frame; Alt+Enter to a
//      640x480 window with decorations, and back.
//  [X] Crisp at every scale: the compositor's fractional scale with the viewporter where
//      it offers both, else the largest whole scale of the outputs the window is on.
//  [X] Keys through xkbcommon, counted while the window has the keyboard; the close
//      request; the pointer hidden over the picture.
//  [X] Nothing drawn while the user has switched away from the full-screen picture, or
//      while the compositor shows none of it (its frame callbacks stop); the whole picture
//      on the return.
//  [X] No seat, or no keyboard: the picture still shows, and the close request ends it.
//  [ ] The pointer's moves: Wayland lets no program move the pointer.
#pragma once

#include "platform/desktop/refresher.h"

extern const Refresher kWaylandRefresher;
