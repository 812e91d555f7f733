// X errors, as this program takes them.
//
// Some requests the server may refuse, and the program asks about them: a mode it no
// longer has, a monitor unplugged meanwhile, a window that has gone. Such requests are
// made inside a check (expectXErrors ... stopExpectingXErrors), and each error is
// matched to the request that caused it by its serial number: the caller asks for the
// errors of the requests it made since a given point, and no earlier request's error,
// nor one of SDL's on the same connection, is ever taken for theirs. Any other error is a
// fault: it ends the process with one line naming the refused request and exit status 1,
// rather than Xlib's default lines and an exit from whichever thread made the call.
// Losing the server altogether ends it with one line and status 1 too.
#pragma once

#include <X11/Xlib.h>

// Installs the handlers for the whole process. Call before any X connection opens, so
// that SDL's own handler, which it chains to the one it finds, ends up here.
void handleXErrors();

// From now until stopExpectingXErrors, errors of the requests made on `display` are
// recorded for the caller. Waits first for the server to answer every request made
// before, so that their errors count as what they are. Checks nest, on one connection:
// a check opened inside another ends with its own stop, and the outer one goes on.
void expectXErrors(Display* display);
// Waits for the server to answer every request made on `display` so far, then records
// no more, unless a check around this one is still open.
void stopExpectingXErrors(Display* display);

// Where the requests whose errors the caller will ask for begin: the serial number the
// next request on `display` gets.
unsigned long nextXRequest(Display* display);

// Waits until the server has answered every request made on `display` so far, and
// returns the error code of the first request made since `from` that it refused, or 0
// (Success). Inside a check only.
int xErrorSince(Display* display, unsigned long from);

// `window` is the program's own window on SDL's connection, or None once it has none.
// SDL 3, told that the window has moved, asks the server where the window manager's frame
// around it is, in two requests; a manager that replaces the frame between them (Openbox
// does as the window goes full screen or back) has the second refused. Such a refusal, of
// TranslateCoordinates about any window but the program's own, is then no fault: another
// client's window that has gone.
void excuseGoneFramesAround(Window window);

// Where a fault was recorded since the handlers were installed: writes its line and
// ends the process with status 1. Called after SDL's work, on the thread that did it.
void endOnXFault();

// `display` is about to close: from here on a fault on it is told by its numbers alone,
// since naming the request would take the connection. Call after endOnXFault has looked
// at it, and before it closes.
void xDisplayClosing(Display* display);

// Closes a connection of the program's own: a fault on it, of any request made on it, is
// told first, while it can still be named, and none is left pointing at it once it is
// closed.
void closeXDisplay(Display* display);
