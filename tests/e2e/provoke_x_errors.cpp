// Loaded with LD_PRELOAD into the program under test: X errors on demand, named by
// PROVOKE_X_ERROR.
//   "core":   once SDL has made the window, a core request on SDL's connection that the
//             server refuses (a window that does not exist);
//   "randr":  the same with a RandR request (a CRTC that does not exist);
//   "frame":  as the first picture is shown, the request SDL 3 makes about the frame a
//             window manager has put around the window, TranslateCoordinates, about a frame
//             that has gone;
//   "mode":   every switch of a monitor to 640x480 refused by the server, as by a monitor
//             that lists the mode but will not take it;
//   "restore": every mode but 640x480 refused by the server, as a monitor might refuse its
//             own mode back: the switch works, giving the monitor back does not;
//   "crtcgone": once a monitor has been switched to 640x480, the program's next question
//             about a CRTC (not SDL's: SDL 3 asks its own as the switch is announced) asks
//             about one that does not exist, as about a monitor unplugged since the CRTCs
//             were listed (a dock, a DisplayLink adapter): the server refuses it;
//   "othercrtcgone": the same, but as about another monitor than the one asked about: a
//             question about a CRTC that does not exist goes first, and the one asked
//             about is answered;
//   "teardown": as SDL is asked to destroy the window at the end, a core request on its
//             connection that the server refuses, left unanswered: its error arrives while
//             SDL closes the connection.
//   "closing": as the program closes the first connection of its own that it opened with
//             its error handler in (the one that asks what SDL must be told), a core
//             request on it that the server refuses, left unanswered.
// Each refusal of a mode, and the gone CRTC asked about, is noted as a line in the file
// PROVOKE_X_ERROR_LOG names, where one is named; with the gone CRTCs, so is each mode the
// program (not its guardian) sets a CRTC to. Everything else goes to the real SDL and Xrandr.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/extensions/Xrandr.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "preloaded_into.h"

namespace {

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool provoking(const char* what) {
    const char* chosen = std::getenv("PROVOKE_X_ERROR");
    return chosen != nullptr && std::strcmp(chosen, what) == 0;
}

constexpr XID kNoSuchResource = 0x1fffffff;

void note(const char* line) {
    const char* path = std::getenv("PROVOKE_X_ERROR_LOG");
    const int log = path != nullptr ? open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    if (log >= 0) {
        [[maybe_unused]] const ssize_t written = write(log, line, std::strlen(line));
        close(log);
    }
}

void noteRefusal(const XRRModeInfo& mode) {
    char line[64];
    std::snprintf(line, sizeof line, "refused %ux%u\n", mode.width, mode.height);
    note(line);
}

// A monitor of this process's has been switched to 640x480 ("crtcgone").
bool gSwitched = false;

// Whether the call returning to `caller` was made by the program's own code, not by SDL's
// (SDL2 itself, or sdl2-compat and SDL 3 under it).
bool calledByProgram(void* caller) {
    Dl_info info;
    return dladdr(caller, &info) != 0 && (info.dli_fname == nullptr || std::strstr(info.dli_fname, "libSDL") == nullptr);
}

// Whether the process has an error handler of its own, not Xlib's default.
bool handlesXErrors() {
    const XErrorHandler own = XSetErrorHandler(nullptr);
    const XErrorHandler xlibs = XSetErrorHandler(own);
    return own != xlibs;
}


} // namespace

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    using CreateWindow = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
    static const CreateWindow createWindow = real<CreateWindow>("SDL_CreateWindow");
    SDL_Window* window = createWindow(title, x, y, w, h, flags);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return window;
    }
    Display* display = info.info.x11.display;
    if (provoking("core")) {
        XMapWindow(display, kNoSuchResource);
        XSync(display, False);
    } else if (provoking("randr")) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, kNoSuchResource);
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
        XRRFreeScreenResources(resources);
        XSync(display, False);
    }
    return window;
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    using UpdateWindowSurface = int (*)(SDL_Window*);
    static const UpdateWindowSurface updateWindowSurface = real<UpdateWindowSurface>("SDL_UpdateWindowSurface");
    static bool provoked = false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (provoking("frame") && !provoked && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        provoked = true;
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(info.info.x11.display, kNoSuchResource, DefaultRootWindow(info.info.x11.display), 0, 0,
                              &x, &y, &child);
    }
    return updateWindowSurface(window);
}

extern "C" int XCloseDisplay(Display* display) {
    using CloseDisplay = int (*)(Display*);
    static const CloseDisplay closeDisplay = real<CloseDisplay>("XCloseDisplay");
    static bool provoked = false;
    if (provoking("closing") && !provoked && handlesXErrors() && !inModeGuardian()) {
        provoked = true;
        XMapWindow(display, kNoSuchResource);
    }
    return closeDisplay(display);
}

extern "C" void SDL_DestroyWindow(SDL_Window* window) {
    using DestroyWindow = void (*)(SDL_Window*);
    static const DestroyWindow destroyWindow = real<DestroyWindow>("SDL_DestroyWindow");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (provoking("teardown") && window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XMapWindow(info.info.x11.display, kNoSuchResource);
    }
    destroyWindow(window);
}

extern "C" Status XRRSetCrtcConfig(Display* display, XRRScreenResources* resources, RRCrtc crtc, Time timestamp,
                                   int x, int y, RRMode mode, Rotation rotation, RROutput* outputs, int noutputs) {
    using SetCrtcConfig = Status (*)(Display*, XRRScreenResources*, RRCrtc, Time, int, int, RRMode, Rotation,
                                     RROutput*, int);
    static const SetCrtcConfig setCrtcConfig = real<SetCrtcConfig>("XRRSetCrtcConfig");
    bool page = false;
    for (int i = 0; i < resources->nmode; ++i) {
        const bool pageMode = resources->modes[i].width == 640 && resources->modes[i].height == 480;
        if (resources->modes[i].id == mode && ((provoking("mode") && pageMode) || (provoking("restore") && !pageMode))) {
            noteRefusal(resources->modes[i]);
            mode = kNoSuchResource;  // the server answers BadRRMode
        }
        page = page || (resources->modes[i].id == mode && pageMode);
    }
    const Status status = setCrtcConfig(display, resources, crtc, timestamp, x, y, mode, rotation, outputs, noutputs);
    gSwitched = gSwitched || (page && status == RRSetConfigSuccess);
    if ((provoking("crtcgone") || provoking("othercrtcgone")) && !inModeGuardian()) {
        for (int i = 0; i < resources->nmode; ++i) {
            if (resources->modes[i].id == mode) {
                char line[64];
                std::snprintf(line, sizeof line, "set %ux%u\n", resources->modes[i].width, resources->modes[i].height);
                note(line);
            }
        }
    }
    return status;
}

extern "C" XRRCrtcInfo* XRRGetCrtcInfo(Display* display, XRRScreenResources* resources, RRCrtc crtc) {
    using GetCrtcInfo = XRRCrtcInfo* (*)(Display*, XRRScreenResources*, RRCrtc);
    static const GetCrtcInfo getCrtcInfo = real<GetCrtcInfo>("XRRGetCrtcInfo");
    static bool provoked = false;
    const bool gone = provoking("crtcgone"), otherGone = provoking("othercrtcgone");
    if ((gone || otherGone) && gSwitched && !provoked && !inModeGuardian() &&
        calledByProgram(__builtin_return_address(0))) {
        provoked = true;
        note("asked about a gone CRTC\n");
        if (gone) {
            crtc = kNoSuchResource;  // the server answers BadRRCrtc
        } else if (XRRCrtcInfo* none = getCrtcInfo(display, resources, kNoSuchResource)) {
            XRRFreeCrtcInfo(none);
        }
    }
    return getCrtcInfo(display, resources, crtc);
}
