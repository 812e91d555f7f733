/*
 * Finds the program's windows by walking the root window's tree and matching either _NET_WM_PID or
 * the title "disctrail". The polling helpers repeat that search until a predicate accepts what
 * they find. Keyboard and pointer input goes through XTest or through sent key events, and close
 * and activate requests are client messages sent to the window or to the root window. Screenshots
 * read the root window with XGetImage and turn each pixel into a colour through PixelDecoder. The
 * wallpaper is allocated the same way in both places that use it, so it compares exactly with what
 * the screen shows.
 */
#include "x_client.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "child_process.h"

// Reads at most 256 32-bit units of _NET_WM_NAME, which is 1024 bytes, so a longer title comes
// back cut short.
std::string utf8WindowTitle(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // Only an 8-bit property is taken. `count` is then a byte count, so the title is copied by
    // length and does not depend on a terminating null.
    if (XGetWindowProperty(display, window, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8) {
        title.assign(reinterpret_cast<char*>(data), count);
    }
    // The reply is freed whenever Xlib returned data, even when the checks above rejected it.
    if (data != nullptr) {
        XFree(data);
    }
    return title;
}

namespace {

// Returning 0 lets Xlib carry on after an error. A request on a window destroyed mid-search then
// fails through its return value instead of ending the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Xlib hands format-32 data back as an array of C long, even where long is 64 bits, so the single
// item is read as a long.
std::optional<long> windowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// XFetchName reads WM_NAME. When a window has none, the UTF-8 _NET_WM_NAME is used instead.
std::string windowTitle(Display* display, Window window) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name != nullptr) {
        std::string title = name;
        XFree(name);
        return title;
    }
    return utf8WindowTitle(display, window);
}

// Returns nothing when the attributes can no longer be read, for example because the window was
// destroyed during the walk.
std::optional<ProgramWindow> describeWindow(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
        return std::nullopt;
    }
    ProgramWindow found;
    found.id = window;
    found.width = attributes.width;
    found.height = attributes.height;
    found.viewable = attributes.map_state == IsViewable;
    found.title = windowTitle(display, window);
    Window child = 0;
    // The attributes give a position relative to the parent, which is the window manager's frame.
    // Translating the window's (0, 0) to the root gives the position on the screen instead: a
    // window at (5, 20) inside a frame at (100, 100) comes out at (105, 120).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &found.x, &found.y, &child);
    return found;
}

// Each slot keeps the last viewable match in the walk's order, because a later match overwrites an
// earlier one. A match by PID beats a match by title.
struct Candidates {
    std::optional<ProgramWindow> byPid;
    std::optional<ProgramWindow> byTitle;
};

// Calls `visit` on every window below `parent`, three levels deep: a window manager puts
// the client's window inside a frame of its own.
void forEachWindow(Display* display, Window parent, const std::function<void(Window)>& visit, int depth = 0) {
    Window root = 0;
    Window parentOfParent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since its parent was listed fails here, and its subtree is skipped.
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        visit(children[i]);
        // Children are visited at depths 0 through 3. A call at depth 3 still visits its own
        // children but goes no deeper. Each window is visited before its children.
        if (depth < 3) {
            forEachWindow(display, children[i], visit, depth + 1);
        }
    }
    // A window with no children may come back with a null list, so the list is freed only when one
    // was returned.
    if (children != nullptr) {
        XFree(children);
    }
}

void search(Display* display, pid_t pid, Candidates& candidates) {
    forEachWindow(display, DefaultRootWindow(display), [&](Window window) {
        const std::optional<long> owner = windowPid(display, window);
        const bool ownedByProgram = owner && *owner == pid;
        // The title is fetched only for windows the PID did not already match, which saves a
        // request per owned window.
        const bool titled = !ownedByProgram && windowTitle(display, window) == "disctrail";
        if (ownedByProgram || titled) {
            std::optional<ProgramWindow> found = describeWindow(display, window);
            // Windows that are not viewable are dropped. `owner` is set only for a match by PID
            // and is 0 for a match by title.
            if (found && found->viewable) {
                found->owner = ownedByProgram ? pid : 0;
                (ownedByProgram ? candidates.byPid : candidates.byTitle) = found;
            }
        }
    });
}

} // namespace

// Unlike findProgramWindow, this keeps windows whether or not they are viewable, and reads no
// geometry. Matches are listed in the order the walk visits them.
std::vector<Window> windowsOf(Display* display, pid_t pid) {
    std::vector<Window> found;
    forEachWindow(display, DefaultRootWindow(display), [&](Window window) {
        const std::optional<long> owner = windowPid(display, window);
        if ((owner && *owner == pid) || windowTitle(display, window) == "disctrail") {
            found.push_back(window);
        }
    });
    return found;
}

// Windows that have neither a title nor a _NET_WM_PID are left out. This drops most untitled
// frames and helper windows.
std::string describeWindows(Display* display) {
    std::string list;
    forEachWindow(display, DefaultRootWindow(display), [&](Window window) {
        const std::optional<long> owner = windowPid(display, window);
        const std::optional<ProgramWindow> found = describeWindow(display, window);
        if (found && (owner || !found->title.empty())) {
            list += "  '" + found->title + "' pid " + (owner ? std::to_string(*owner) : std::string("?")) + " " +
                    std::to_string(found->width) + "x" + std::to_string(found->height) + " at (" +
                    std::to_string(found->x) + "," + std::to_string(found->y) + ")" +
                    (found->viewable ? " viewable" : " not viewable") + "\n";
        }
    });
    // An empty result still yields a line, so a failure message never ends in a bare heading.
    return list.empty() ? "  none with a title or an owner\n" : list;
}

// The error handler is process-wide and is set before the display opens. XOpenDisplay returns null
// on failure, which leaves the handle empty.
DisplayHandle connectTo(const std::string& displayName) {
    XSetErrorHandler(ignoreError);
    return DisplayHandle(XOpenDisplay(displayName.c_str()));
}

// A window found by PID always wins over one found only by title, wherever each sits in the tree.
std::optional<ProgramWindow> findProgramWindow(Display* display, pid_t pid) {
    Candidates candidates;
    search(display, pid, candidates);
    return candidates.byPid ? candidates.byPid : candidates.byTitle;
}

// The window is searched for before the time limit is checked, so even a zero `limit` makes one
// search. `seconds` is measured after each search, and the loop sleeps 20 ms between tries.
WindowWait waitForProgramWindow(Display* display, pid_t pid, std::chrono::milliseconds limit,
                                const std::function<bool(const ProgramWindow&)>& accept) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    WindowWait wait;
    for (;;) {
        wait.window = findProgramWindow(display, pid);
        wait.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (wait.window && accept(*wait.window)) {
            wait.accepted = true;
            return wait;
        }
        if (Clock::now() - start >= limit) {
            return wait;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Each 8-bit channel is multiplied by 257 to reach 16 bits, so 128 becomes 32896 and 255 becomes
// 65535. XClearWindow repaints the root in the new background, and XSync returns only once the
// server has done so.
void paintWallpaper(Display* display) {
    const Window root = DefaultRootWindow(display);
    XColor wallpaper{};
    wallpaper.red = static_cast<unsigned short>(kWallpaper.red * 257);
    wallpaper.green = static_cast<unsigned short>(kWallpaper.green * 257);
    wallpaper.blue = static_cast<unsigned short>(kWallpaper.blue * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &wallpaper);
    XSetWindowBackground(display, root, wallpaper.pixel);
    XClearWindow(display, root);
    XSync(display, False);
}

namespace {

// The part of the window that is on the screen, as the screen shows it; empty where none is.
Screenshot onScreenPartOf(Display* display, const ProgramWindow& window) {
    const Size screen = screenSize(display);
    // Clips the window to the root window. A window at x = -10 that is 100 wide on a screen 1920
    // wide gives left 0 and right 90.
    const int left = std::max(window.x, 0);
    const int top = std::max(window.y, 0);
    const int right = std::min(window.x + window.width, screen.width);
    const int bottom = std::min(window.y + window.height, screen.height);
    // A window wholly off the screen yields an empty screenshot, so XGetImage is never asked for
    // an area of zero size.
    if (right <= left || bottom <= top) {
        return {};
    }
    return takeScreenshotOf(display, {left, top, right - left, bottom - top});
}

} // namespace

// An empty screenshot has no pixels, so a window wholly off the screen counts as showing nothing.
bool showsDrawing(Display* display, const ProgramWindow& window) {
    const Screenshot shot = onScreenPartOf(display, window);
    const Rgb wallpaper = shownWallpaper(display);
    return std::any_of(shot.pixels.begin(), shot.pixels.end(),
                       [&](const Rgb& pixel) { return !pixel.isBlack() && !(pixel == wallpaper); });
}

void focusWindow(Display* display, const ProgramWindow& window) {
    // With RevertToPointerRoot, the focus goes back to PointerRoot if this window later stops
    // being viewable.
    XSetInputFocus(display, window.id, RevertToPointerRoot, CurrentTime);
    // The pointer goes to the window's centre, found by integer division. A 101-wide window at x =
    // 0 puts it at x = 50.
    XTestFakeMotionEvent(display, DefaultScreen(display), window.x + window.width / 2,
                         window.y + window.height / 2, CurrentTime);
    XSync(display, False);
}

void focusRootWindow(Display* display) {
    XSetInputFocus(display, DefaultRootWindow(display), RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

namespace {

// A 32-bit client message about `window`, of type `type` with two data words, sent to
// `destination`: the window itself, or the root, where a window manager listens.
void sendClientMessage(Display* display, Window destination, Window window, const char* type, long first,
                       long second) {
    // The event is zeroed first, so the three data words that are not set go out as 0.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    // Sent with no mask, an event goes to the client that created the destination window. Sent to
    // the root window, it goes with the substructure masks, which a window manager redirecting the
    // root receives.
    const long mask = destination == window ? NoEventMask : SubstructureRedirectMask | SubstructureNotifyMask;
    XSendEvent(display, destination, False, mask, &event);
}

// In EWMH's source indication, 2 marks a request from a pager or taskbar. 1 would mark one from an
// application.
constexpr long kFromTaskbar = 2;  // a pager or taskbar, acting for the user

} // namespace

void activateWindow(Display* display, Window window) {
    // For _NET_ACTIVE_WINDOW, word 0 is the source and word 1 the timestamp.
    sendClientMessage(display, DefaultRootWindow(display), window, "_NET_ACTIVE_WINDOW", kFromTaskbar, CurrentTime);
    XWindowAttributes attributes;
    // The focus is also set directly, which covers the case with no window manager and one that
    // ignores the request. The check on viewability is there because a window that is not viewable
    // cannot take the focus.
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    }
    XSync(display, False);
}

// The window is 32 by 32 with no border, and `x` and `y` place it on the root window. It selects
// structure events, and XMapRaised puts it above its siblings.
Window openOtherWindow(Display* display, int x, int y) {
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, 32, 32, 0, 0, 0xffffff);
    XStoreName(display, other, "other program");
    XSelectInput(display, other, StructureNotifyMask);
    XMapRaised(display, other);
    XSync(display, False);
    // Generous, for a window manager on a busy machine; a viewable window ends the wait.
    const std::optional<double> viewable = pollUntil(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, other, &attributes) && attributes.map_state == IsViewable;
        },
        std::chrono::milliseconds(20000));
    // When the window never became viewable in time, it is destroyed and 0 is returned. A caller
    // therefore gets either a viewable window or none.
    if (viewable) {
        return other;
    }
    XDestroyWindow(display, other);
    XSync(display, False);
    return 0;
}

// Keys are taken in turn, wrapping round: keys {a, b} with a count of 5 press a, b, a, b, a. Each
// press is released at once.
void sendKeyBurst(Display* display, const std::vector<KeySym>& keys, int count) {
    std::vector<KeyCode> codes;
    for (KeySym key : keys) {
        codes.push_back(XKeysymToKeycode(display, key));
    }
    for (int i = 0; i < count; ++i) {
        const KeyCode code = codes[static_cast<std::size_t>(i) % codes.size()];
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
    }
    // XSync returns only after the server has handled every fake event in the burst.
    XSync(display, False);
}

void movePointerTo(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    XSync(display, False);
}

void clickFirstButton(Display* display) {
    // Syncing after the press makes it reach the server before the 50 ms hold begins, so the press
    // really lasts that long.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// A sent event carries the send_event flag, so the receiving program can tell it apart from real
// typing. The modifier state and coordinates are left at 0.
void sendKeyToWindow(Display* display, Window window, KeySym key) {
    XEvent event{};
    event.xkey.display = display;
    event.xkey.window = window;
    event.xkey.root = DefaultRootWindow(display);
    event.xkey.time = CurrentTime;
    event.xkey.same_screen = True;
    event.xkey.keycode = XKeysymToKeycode(display, key);
    // Propagation is on, so a window that does not select the key event passes it up to its
    // ancestors.
    for (const int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XSync(display, False);
}

void typeChord(Display* display, const std::vector<KeySym>& keys) {
    std::vector<KeyCode> codes;
    for (KeySym key : keys) {
        // Every key is checked before anything is pressed, so a missing key throws without leaving
        // earlier keys held down.
        const KeyCode code = XKeysymToKeycode(display, key);
        if (code == 0) {
            throw std::runtime_error(std::string("no key on this keyboard gives ") + XKeysymToString(key));
        }
        codes.push_back(code);
    }
    // Presses go out one at a time, each synced, so the server handles them in order before any
    // release.
    for (KeyCode code : codes) {
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XSync(display, False);
    }
    // A person holds a key for tens of milliseconds: XTest's delay makes the server wait
    // that long before it releases the key.
    XTestFakeKeyEvent(display, codes.back(), False, 40);
    // The other keys are released in reverse order, 10 ms apart. For Control, Shift and T, T is
    // released 40 ms after the presses, then Shift, then Control. With a single key this loop does
    // nothing.
    for (auto code = codes.rbegin() + 1; code != codes.rend(); ++code) {
        XTestFakeKeyEvent(display, *code, False, 10);
    }
    XSync(display, False);
}

void sendCloseRequest(Display* display, Window window) {
    // Following ICCCM, the message type is WM_PROTOCOLS, word 0 is the WM_DELETE_WINDOW atom and
    // word 1 the timestamp. The message goes to the window itself, so it reaches the client that
    // owns it.
    sendClientMessage(display, window, window, "WM_PROTOCOLS",
                      static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime);
    XSync(display, False);
}

void askWindowManagerToClose(Display* display, Window window) {
    // _NET_CLOSE_WINDOW puts the timestamp in word 0 and the source in word 1, the reverse of
    // _NET_ACTIVE_WINDOW's order.
    sendClientMessage(display, DefaultRootWindow(display), window, "_NET_CLOSE_WINDOW", CurrentTime, kFromTaskbar);
    XSync(display, False);
}

bool acceptsCloseRequest(Display* display, Window window) {
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    Atom* protocols = nullptr;
    int count = 0;
    bool found = false;
    // XGetWMProtocols fails when the window has no WM_PROTOCOLS, and the answer is then false.
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        for (int i = 0; i < count; ++i) {
            found = found || protocols[i] == deleteWindow;
        }
        XFree(protocols);
    }
    return found;
}

std::optional<int> countClients(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    // The X-Resource extension is checked for first, so a server without it yields nothing rather
    // than an error.
    if (!XResQueryExtension(display, &eventBase, &errorBase)) {
        return std::nullopt;
    }
    int count = 0;
    XResClient* clients = nullptr;
    // A zero status means the query failed. The list itself is freed unread, since only its length
    // is wanted.
    if (XResQueryClients(display, &count, &clients) == 0) {
        return std::nullopt;
    }
    if (clients != nullptr) {
        XFree(clients);
    }
    return count;
}

namespace {

// A channel of `mask`'s width as 8 bits, its full value mapping to 255, to the nearest:
// an 8-bit intensity widened to 10 bits and read back comes out as itself.
std::uint8_t channelOf(unsigned long pixel, unsigned long mask) {
    // __builtin_ctzl is undefined for 0, so an absent channel reads as 0 before the shift is
    // taken.
    if (mask == 0) {
        return 0;
    }
    const int shift = __builtin_ctzl(mask);
    const unsigned long maximum = mask >> shift;
    // The added half of `maximum` rounds to the nearest value. With the 8-bit mask 0xff0000, the
    // value 128 gives (128·255 + 127) / 255 = 128. With a 5-bit mask, 16 gives (16·255 + 15) / 31
    // = 132.
    return static_cast<std::uint8_t>((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
}

// The colormap the screen shows now: the first installed one, as on a single-map screen.
Colormap installedColormap(Display* display) {
    int count = 0;
    // The list from Xlib is freed here. When no colormap is installed, the screen's default
    // colormap is used.
    Colormap* installed = XListInstalledColormaps(display, DefaultRootWindow(display), &count);
    const Colormap shown = count > 0 ? installed[0] : DefaultColormap(display, DefaultScreen(display));
    if (installed != nullptr) {
        XFree(installed);
    }
    return shown;
}

// What a pixel value shows as, as a monitor would: true colour through the visual's
// masks at any depth, PseudoColor through the colormap the screen shows.
struct PixelDecoder {
    // Points into the display's own visual, so a decoder must not outlive its display.
    const Visual* visual;
    std::vector<Rgb> cells;  // PseudoColor's

    explicit PixelDecoder(Display* display) : visual(DefaultVisual(display, DefaultScreen(display))) {
        if (visual->c_class == PseudoColor) {
            // Reads one cell for every pixel value the visual has, from the colormap installed
            // now, so the decoder shows what the screen shows at the moment it is built.
            std::vector<XColor> colours(static_cast<std::size_t>(visual->map_entries));
            for (std::size_t i = 0; i < colours.size(); ++i) {
                colours[i].pixel = i;
            }
            XQueryColors(display, installedColormap(display), colours.data(), static_cast<int>(colours.size()));
            for (const XColor& colour : colours) {
                // Each 16-bit channel keeps its top 8 bits, so 32896 becomes 128.
                cells.push_back({static_cast<std::uint8_t>(colour.red >> 8), static_cast<std::uint8_t>(colour.green >> 8),
                                 static_cast<std::uint8_t>(colour.blue >> 8)});
            }
        } else if (visual->c_class != TrueColor) {
            // Visuals such as DirectColor, StaticColor and GrayScale are refused, not guessed at.
            throw std::runtime_error("the screen's visual is neither TrueColor nor PseudoColor");
        }
    }

    Rgb operator()(unsigned long pixel) const {
        if (!cells.empty()) {
            // Taking the pixel modulo the cell count keeps the index in range for a pixel value
            // beyond the map.
            return cells[pixel % cells.size()];
        }
        return {channelOf(pixel, visual->red_mask), channelOf(pixel, visual->green_mask),
                channelOf(pixel, visual->blue_mask)};
    }
};

} // namespace

Screenshot takeScreenshotOf(Display* display, const Rect& area) {
    // The area must lie inside the root window. Otherwise XGetImage fails, the error handler
    // swallows the error, and the null result throws below.
    XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                              ZPixmap);
    if (image == nullptr) {
        throw std::runtime_error("XGetImage of the root window failed for " + describe(area));
    }
    // The decoder is built once for each screenshot, so a PseudoColor colormap is read once and
    // not for every pixel.
    const PixelDecoder decode(display);
    Screenshot picture;
    picture.width = area.width;
    picture.height = area.height;
    picture.pixels.reserve(static_cast<std::size_t>(area.width) * area.height);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // Pixels are stored row by row, so the pixel at (x, y) is at index y · width + x.
            picture.pixels.push_back(decode(XGetPixel(image, x, y)));
        }
    }
    XDestroyImage(image);
    return picture;
}

Rgb shownWallpaper(Display* display) {
    XColor wallpaper{};
    wallpaper.red = static_cast<unsigned short>(kWallpaper.red * 257);
    wallpaper.green = static_cast<unsigned short>(kWallpaper.green * 257);
    wallpaper.blue = static_cast<unsigned short>(kWallpaper.blue * 257);
    // The colour is allocated just as paintWallpaper allocates it, so it gets the same pixel
    // value. Decoding that value shows the colour as the screen renders it at lower depths.
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &wallpaper);
    return PixelDecoder(display)(wallpaper.pixel);
}

Screenshot takeScreenshot(Display* display) {
    const Size size = screenSize(display);
    return takeScreenshotOf(display, {0, 0, size.width, size.height});
}

std::string describeDrawing(Display* display, const ProgramWindow& window) {
    const Screenshot shot = onScreenPartOf(display, window);
    const Rgb wallpaper = shownWallpaper(display);
    const auto black = std::count_if(shot.pixels.begin(), shot.pixels.end(), [](const Rgb& pixel) { return pixel.isBlack(); });
    // Black and the wallpaper never overlap, because kWallpaper is not black. The "else" count is
    // therefore the total minus both.
    const auto wall = std::count(shot.pixels.begin(), shot.pixels.end(), wallpaper);
    std::string described = std::to_string(shot.pixels.size()) + " pixels on the screen: " + std::to_string(black) +
                            " black, " + std::to_string(wall) + " the wallpaper, " +
                            std::to_string(static_cast<long>(shot.pixels.size()) - black - wall) + " else";
    if (DefaultVisual(display, DefaultScreen(display))->c_class == PseudoColor) {
        // For PseudoColor, the message notes whether the installed colormap is the default.
        // Another colormap can change what the same pixels show.
        const bool defaultShown = installedColormap(display) == DefaultColormap(display, DefaultScreen(display));
        described += defaultShown ? ", through the screen's default colormap" : ", through another colormap than the default";
    }
    return described;
}

std::optional<Size> monitorMode(Display* display) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return std::nullopt;
    }
    std::optional<Size> mode;
    // The loop stops at the first CRTC that has a mode and at least one output. Each CRTC's info
    // is freed whether or not it was used.
    for (int i = 0; i < resources->ncrtc && !mode; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc != nullptr && crtc->mode != None && crtc->noutput > 0) {
            mode = Size{static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(resources);
    return mode;
}

Size screenSize(Display* display) {
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    // The status of XGetGeometry is not checked. The zero starting values make a failed call read
    // as 0 by 0.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth);
    return {static_cast<int>(width), static_cast<int>(height)};
}

ModeWait waitForMonitorMode(Display* display, const Size& expected, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    ModeWait wait;
    for (;;) {
        wait.seen = monitorMode(display);
        wait.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // A missing mode never equals `expected`. The mode is read once before the limit is
        // checked, and then every 10 ms.
        wait.reached = wait.seen == expected;
        if (wait.reached || Clock::now() - start >= limit) {
            return wait;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string describeMode(const std::optional<Size>& mode) {
    // Gives "1920x1080" for that mode, or "no mode" when none was seen.
    return mode ? std::to_string(mode->width) + "x" + std::to_string(mode->height) : std::string("no mode");
}
