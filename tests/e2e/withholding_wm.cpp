// A window manager that withholds the keyboard focus: it shows every window where the
// window asks to be, and gives none of them the focus, as a manager does that keeps a new
// window from taking the keyboard while the user works elsewhere. It announces itself as
// EWMH managers do, so that programs leave placing and focusing to it, and it answers no
// request to activate a window: the focus goes only where a client sets it, as a click
// would.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    const Window check = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window window : {root, check}) {
        XChangeProperty(display, window, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    }
    XSync(display, False);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{request.x,     request.y,       request.width, request.height,
                                   request.border_width, request.above, request.detail};
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        }
    }
}
