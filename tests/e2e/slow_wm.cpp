// A window manager that can be slow to carry out full screen: it shows every window as it
// asks, gives it the keyboard focus, and carries out requests to enter and leave full
// screen (_NET_WM_STATE_FULLSCREEN) at once; but while the root window has the property
// _DISCTRAIL_HOLD, a request to enter full screen waits, as under a manager that is busy,
// until the property goes. A request to leave that comes meanwhile cancels it. It
// announces itself as EWMH managers do, with full screen among what it supports.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <initializer_list>
#include <map>

namespace {

struct Managed {
    int x, y, width, height; // where the window stands out of full screen
    bool fullScreen;         // carried out
    bool waiting;            // asked for while held, not yet carried out
};

Display* gDisplay;
Atom gState, gFullScreen;

bool asksForFullScreen(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool asks = false;
    if (XGetWindowProperty(gDisplay, window, gState, 0, 16, False, XA_ATOM, &type, &format, &count, &left, &data) ==
            Success &&
        data != nullptr) {
        for (unsigned long i = 0; i < count; ++i) {
            asks = asks || reinterpret_cast<const Atom*>(data)[i] == gFullScreen;
        }
        XFree(data);
    }
    return asks;
}

void setFullScreen(Window window, Managed& managed, bool fullScreen) {
    managed.fullScreen = fullScreen;
    managed.waiting = false;
    if (fullScreen) {
        const Screen* screen = DefaultScreenOfDisplay(gDisplay);
        XMoveResizeWindow(gDisplay, window, 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                          static_cast<unsigned>(HeightOfScreen(screen)));
        XChangeProperty(gDisplay, window, gState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&gFullScreen), 1);
    } else {
        XMoveResizeWindow(gDisplay, window, managed.x, managed.y, static_cast<unsigned>(managed.width),
                          static_cast<unsigned>(managed.height));
        XChangeProperty(gDisplay, window, gState, XA_ATOM, 32, PropModeReplace, nullptr, 0);
    }
}

} // namespace

int main() {
    gDisplay = XOpenDisplay(nullptr);
    if (gDisplay == nullptr) {
        return 1;
    }
    const Window root = DefaultRootWindow(gDisplay);
    gState = XInternAtom(gDisplay, "_NET_WM_STATE", False);
    gFullScreen = XInternAtom(gDisplay, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom hold = XInternAtom(gDisplay, "_DISCTRAIL_HOLD", False);
    XSelectInput(gDisplay, root, SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
    const Window check = XCreateSimpleWindow(gDisplay, root, -1, -1, 1, 1, 0, 0, 0);
    const Atom supportingCheck = XInternAtom(gDisplay, "_NET_SUPPORTING_WM_CHECK", False);
    for (const Window window : {root, check}) {
        XChangeProperty(gDisplay, window, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    }
    const Atom supported[] = {gState, gFullScreen};
    XChangeProperty(gDisplay, root, XInternAtom(gDisplay, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    XSync(gDisplay, False);

    std::map<Window, Managed> windows;
    bool holding = false;
    for (;;) {
        XEvent event;
        XNextEvent(gDisplay, &event);
        if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            XWindowAttributes attributes;
            if (XGetWindowAttributes(gDisplay, window, &attributes) == 0) {
                continue;
            }
            Managed& managed = windows[window];
            managed = Managed{attributes.x, attributes.y, attributes.width, attributes.height, false, false};
            if (asksForFullScreen(window)) {
                managed.waiting = holding;
                if (!holding) {
                    setFullScreen(window, managed, true);
                }
            }
            XMapWindow(gDisplay, window);
            XSetInputFocus(gDisplay, window, RevertToPointerRoot, CurrentTime);
        } else if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{request.x,     request.y,       request.width, request.height,
                                   request.border_width, request.above, request.detail};
            unsigned mask = static_cast<unsigned>(request.value_mask);
            const auto found = windows.find(request.window);
            if (found != windows.end() && (found->second.fullScreen || found->second.waiting)) {
                // Full screen keeps its place; what the window asks is for when it leaves.
                Managed& managed = found->second;
                managed.x = (mask & CWX) != 0 ? request.x : managed.x;
                managed.y = (mask & CWY) != 0 ? request.y : managed.y;
                managed.width = (mask & CWWidth) != 0 ? request.width : managed.width;
                managed.height = (mask & CWHeight) != 0 ? request.height : managed.height;
                mask &= ~static_cast<unsigned>(CWX | CWY | CWWidth | CWHeight);
            }
            XConfigureWindow(gDisplay, request.window, mask, &changes);
        } else if (event.type == ClientMessage && event.xclient.message_type == gState &&
                   (static_cast<Atom>(event.xclient.data.l[1]) == gFullScreen ||
                    static_cast<Atom>(event.xclient.data.l[2]) == gFullScreen)) {
            const auto found = windows.find(event.xclient.window);
            if (found == windows.end()) {
                continue;
            }
            Managed& managed = found->second;
            const long action = event.xclient.data.l[0]; // 0 remove, 1 add, 2 toggle
            const bool wanted = action == 2 ? !managed.fullScreen : action == 1;
            if (wanted && holding) {
                managed.waiting = true;
            } else {
                setFullScreen(found->first, managed, wanted);
            }
        } else if (event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == hold) {
            holding = event.xproperty.state == PropertyNewValue;
            for (auto& [window, managed] : windows) {
                if (!holding && managed.waiting) {
                    setFullScreen(window, managed, true);
                }
            }
        } else if (event.type == DestroyNotify) {
            windows.erase(event.xdestroywindow.window);
        }
    }
}
