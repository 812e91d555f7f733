/*
 * Asks the X server whether a window manager that follows EWMH is alive, and otherwise does a
 * manager's work on a window directly through Xlib: painting its background, moving and sizing it,
 * raising it and finding its centre. The manager check reads _NET_SUPPORTING_WM_CHECK twice, first
 * on the root and then on the window the root names. X errors are expected around the second read,
 * because that window may already be gone. The calls that paint and place the window end with
 * XFlush, so their requests reach the server at once instead of waiting in Xlib's buffer.
 */
#include "platform/x11/window_manager.h"

#include <X11/Xatom.h>

#include "platform/x11/errors.h"

namespace {

// The window that `window`'s _NET_SUPPORTING_WM_CHECK names, or None.
Window checkWindowOf(Display* display, Window window, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window named = None;
    // Asks for one 32-bit item and leaves the property in place. Only a single XA_WINDOW item of
    // format 32 is accepted. Xlib returns format-32 data as longs, which is why the value is read
    // as an unsigned long.
    if (XGetWindowProperty(display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1) {
        named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return named;
}

} // namespace

bool windowManagerRuns(Display* display) {
    // With only_if_exists True no atom is created. If no client has interned the name, no manager
    // can have set the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    // The root names the manager's check window, which names itself; a manager that has
    // died leaves the root's property behind, but not its window.
    const Window named = checkWindowOf(display, DefaultRootWindow(display), check);
    if (named == None) {
        return false;
    }
    // Reading a property of a destroyed window raises an X error. Any error recorded from `from`
    // on counts as the manager being gone, even when the read itself seemed to succeed.
    expectXErrors(display);
    const unsigned long from = nextXRequest(display);
    const bool alive = checkWindowOf(display, named, check) == named;
    const bool refused = xErrorSince(display, from) != Success;
    stopExpectingXErrors(display);
    return alive && !refused;
}

void paintWindowBlack(Display* display, Window window) {
    XSetWindowBackground(display, window, BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, window);
    XFlush(display);
}

void placeWindow(Display* display, Window window, const MonitorArea& area, bool raise) {
    XMoveResizeWindow(display, window, area.x, area.y, static_cast<unsigned>(area.width),
                      static_cast<unsigned>(area.height));
    if (raise) {
        XRaiseWindow(display, window);
    }
    XFlush(display);
}

// Half the width and half the height are taken in the window's own coordinates and translated to
// the root. For example, a 640x480 window gives its point (320, 240). Returns false if either
// request fails, and then x and y may be left unset.
bool windowCentre(Display* display, Window window, int& x, int& y) {
    XWindowAttributes attributes;
    Window child = None;
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                                 attributes.height / 2, &x, &y, &child) != 0;
}
