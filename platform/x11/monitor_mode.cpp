#include "platform/x11/monitor_mode.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>

#include "platform/display.h"
#include "platform/x11/errors.h"
#include "platform/x11/mode_record.h"

namespace {

constexpr char kRecordName[] = "_DISCTRAIL_DESKTOP_MODE";

// The server grabbed, so that no other run reads or writes the record, or switches,
// between this one's look and its change; and every error of the requests made meanwhile
// the caller's to take.
struct ModeRequests {
    Display* display;

    explicit ModeRequests(Display* at) : display(at) {
        expectXErrors(display);
        XGrabServer(display);
    }
    ~ModeRequests() {
        XUngrabServer(display);
        stopExpectingXErrors(display);
    }
    ModeRequests(const ModeRequests&) = delete;
    ModeRequests& operator=(const ModeRequests&) = delete;
};

Atom recordAtom(Display* display) { return XInternAtom(display, kRecordName, False); }

enum class RecordFound {
    Nothing,
    Record,
    Undecodable,  // a property of that name that holds no record
};

RecordFound readRecord(Display* display, ModeRecord& record) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // One item more than a record has, so that a longer property is seen to be one.
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), recordAtom(display), 0,
                                          kRecordItems + 1, False, AnyPropertyType, &type, &format, &count,
                                          &remaining, &data);
    RecordFound found = RecordFound::Nothing;
    if (status == Success && type != None) {
        // Xlib hands 32-bit items over as longs.
        const bool decoded = type == XA_CARDINAL && format == 32 && remaining == 0 &&
                             decodeModeRecord(reinterpret_cast<const long*>(data), count, record);
        found = decoded ? RecordFound::Record : RecordFound::Undecodable;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

void writeRecord(Display* display, const ModeRecord& record) {
    long items[kRecordItems];
    const int count = encodeModeRecord(record, items);
    XChangeProperty(display, DefaultRootWindow(display), recordAtom(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items), count);
}

void deleteRecord(Display* display) { XDeleteProperty(display, DefaultRootWindow(display), recordAtom(display)); }

Atom leaseMarkAtom(Display* display) { return XInternAtom(display, "_DISCTRAIL_LEASE", False); }

// A lease lives as long as the guardian's connection that made it, and carries the mark
// only makeLease sets: its own id under _DISCTRAIL_LEASE, as EWMH's check windows name
// themselves. Any other window, the root included, is no lease.
bool leaseAlive(Display* display, Window lease) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const unsigned long from = nextXRequest(display);
    const int status = XGetWindowProperty(display, lease, leaseMarkAtom(display), 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &remaining, &data);
    const bool marked = status == Success && type == XA_WINDOW && format == 32 && count == 1 &&
                        static_cast<Window>(*reinterpret_cast<const unsigned long*>(data)) == lease;
    if (data != nullptr) {
        XFree(data);
    }
    return xErrorSince(display, from) == Success && marked;
}

const XRRModeInfo* findMode(const XRRScreenResources* resources, RRMode mode) {
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].id == mode) {
            return &resources->modes[i];
        }
    }
    return nullptr;
}

// The area a CRTC shows in a mode: turned a quarter, a mode shows its height across.
MonitorArea areaOf(const XRRModeInfo& mode, int x, int y, Rotation rotation) {
    const bool sideways = (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    const int width = static_cast<int>(sideways ? mode.height : mode.width);
    const int height = static_cast<int>(sideways ? mode.width : mode.height);
    return MonitorArea{x, y, width, height};
}

// The lit CRTC whose area holds root position (x, y).
bool crtcAt(Display* display, XRRScreenResources* resources, int x, int y, CrtcSetting& found, MonitorArea& area) {
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (info == nullptr) {
            continue;
        }
        const XRRModeInfo* mode = findMode(resources, info->mode);
        const bool holds = mode != nullptr && info->noutput > 0 && x >= info->x && y >= info->y &&
                           x < info->x + static_cast<int>(info->width) && y < info->y + static_cast<int>(info->height);
        if (holds) {
            found = CrtcSetting{resources->crtcs[i], info->mode, info->x, info->y, info->rotation, {}, 0};
            found.outputCount = std::min(info->noutput, kRecordMaxOutputs);
            std::copy_n(info->outputs, found.outputCount, found.outputs);
            area = areaOf(*mode, info->x, info->y, info->rotation);
        }
        XRRFreeCrtcInfo(info);
        if (holds) {
            return true;
        }
    }
    return false;
}

enum class ModeWanted {
    Preferred,    // the output's preferred mode (the first it lists, where it prefers none)
    ShowsScreen,  // a mode that shows exactly 640x480 at `rotation`
};

// The output's mode as wanted; None where it has no such mode or is gone.
RRMode outputMode(Display* display, XRRScreenResources* resources, RROutput output, ModeWanted wanted,
                  Rotation rotation) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) {
        return None;
    }
    RRMode chosen = None;
    for (int i = 0; i < info->nmode && chosen == None; ++i) {
        const XRRModeInfo* mode = findMode(resources, info->modes[i]);
        if (mode != nullptr &&
            (wanted == ModeWanted::Preferred || showsScreenExactly(mode->width, mode->height, rotation))) {
            chosen = mode->id;
        }
    }
    XRRFreeOutputInfo(info);
    return chosen;
}

bool outputOffers(Display* display, XRRScreenResources* resources, RROutput output, RRMode wanted) {
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info == nullptr) {
        return false;
    }
    const bool offered = std::find(info->modes, info->modes + info->nmode, wanted) != info->modes + info->nmode;
    XRRFreeOutputInfo(info);
    return offered;
}

bool setCrtc(Display* display, XRRScreenResources* resources, const CrtcSetting& setting) {
    const unsigned long from = nextXRequest(display);
    const Status status = XRRSetCrtcConfig(display, resources, setting.crtc, CurrentTime, setting.x, setting.y,
                                           setting.mode, setting.rotation, const_cast<RROutput*>(setting.outputs),
                                           setting.outputCount);
    return xErrorSince(display, from) == Success && status == RRSetConfigSuccess;
}

// Makes the X screen large enough for `area`, where the desktop changed under the run
// so that it no longer is. The size is read from the server, not from Xlib's copy taken
// when the connection opened.
void makeRoomFor(Display* display, const MonitorArea& area) {
    const Window root = DefaultRootWindow(display);
    Window unusedRoot = None;
    int unusedX = 0, unusedY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, root, &unusedRoot, &unusedX, &unusedY, &width, &height, &border, &depth) == 0) {
        return;
    }
    // Positions are 16 bits and sizes 16 bits unsigned, as RandR keeps them: these sums fit.
    const auto neededWidth = static_cast<unsigned>(std::max(0, area.x + area.width));
    const auto neededHeight = static_cast<unsigned>(std::max(0, area.y + area.height));
    if (neededWidth <= width && neededHeight <= height) {
        return;
    }
    width = std::max(width, neededWidth);
    height = std::max(height, neededHeight);
    // At 96 pixels an inch, as the X server itself assumes when a monitor says nothing.
    XRRSetScreenSize(display, root, static_cast<int>(width), static_cast<int>(height),
                     static_cast<int>(width * 254 / 960), static_cast<int>(height * 254 / 960));
}

// Puts a recorded CRTC back as it was, each part checked against the server as it is now:
// it drives the outputs it drives now (a monitor plugged back may have come back as
// another output), and where the recorded mode is gone, or those outputs do not offer
// it, it gets the first output's preferred mode. False where the CRTC is gone, no mode
// is left for it, or the server refuses.
bool putBack(Display* display, CrtcSetting setting, MonitorArea& area) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return false;
    }
    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, setting.crtc);
    bool back = false;
    if (now != nullptr) {
        if (now->noutput > 0) {
            setting.outputCount = std::min(now->noutput, kRecordMaxOutputs);
            std::copy_n(now->outputs, setting.outputCount, setting.outputs);
        }
        if (!outputOffers(display, resources, setting.outputs[0], setting.mode)) {
            setting.mode =
                outputMode(display, resources, setting.outputs[0], ModeWanted::Preferred, setting.rotation);
        }
        if (const XRRModeInfo* mode = findMode(resources, setting.mode); mode != nullptr) {
            area = areaOf(*mode, setting.x, setting.y, setting.rotation);
            back = now->mode == setting.mode && now->x == setting.x && now->y == setting.y &&
                   now->rotation == setting.rotation;
            if (!back) {
                makeRoomFor(display, area);
                back = setCrtc(display, resources, setting);
            }
        }
        XRRFreeCrtcInfo(now);
    }
    XRRFreeScreenResources(resources);
    return back;
}

// Whether the record's CRTC still shows what its run set: the mode it switched to, at the
// recorded place and rotation. Only then is a record whose run has gone put back;
// anything else is the user's doing since, which a put-back would undo.
bool stillAsSwitched(Display* display, const ModeRecord& record) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return false;
    }
    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, record.desktop.crtc);
    const bool asSwitched = now != nullptr && now->mode == record.switchedMode && now->x == record.desktop.x &&
                            now->y == record.desktop.y && now->rotation == record.desktop.rotation;
    if (now != nullptr) {
        XRRFreeCrtcInfo(now);
    }
    XRRFreeScreenResources(resources);
    return asSwitched;
}

} // namespace

bool hasRandr(Display* display) {
    int opcode = 0, firstEvent = 0, firstError = 0, major = 0, minor = 0;
    // The core request asks quietly; RandR's own query would print Xlib's complaint
    // where the extension is missing.
    return XQueryExtension(display, "RANDR", &opcode, &firstEvent, &firstError) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || minor >= 2);
}

bool displayHasRandr() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == 0) {
        return false;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return false;
    }
    const bool found = hasRandr(display);
    XCloseDisplay(display);
    return found;
}

bool switchMonitor(Display* display, Window lease, int x, int y, MonitorArea& area) {
    if (!hasRandr(display)) {
        return false;
    }
    ModeRequests requests(display);
    ModeRecord record{};
    const RecordFound found = readRecord(display, record);
    if (found == RecordFound::Record && record.lease != lease && leaseAlive(display, record.lease)) {
        return false;  // another run holds the switch
    }
    if (found == RecordFound::Record && stillAsSwitched(display, record)) {
        // A record whose run and guardian have gone: its monitor gets its mode back first,
        // or, where that fails, keeps the record and is not switched from a mode not its own.
        MonitorArea restored{};
        if (!putBack(display, record.desktop, restored)) {
            return false;
        }
    }
    if (found != RecordFound::Nothing) {
        deleteRecord(display);
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (resources == nullptr) {
        return false;
    }
    bool switched = false;
    CrtcSetting desktop{};
    if (crtcAt(display, resources, x, y, desktop, area)) {
        CrtcSetting page = desktop;
        page.mode = outputMode(display, resources, desktop.outputs[0], ModeWanted::ShowsScreen, desktop.rotation);
        if (page.mode != None && page.mode != desktop.mode) {
            writeRecord(display, ModeRecord{lease, desktop, page.mode});
            switched = setCrtc(display, resources, page);
            if (switched) {
                area = areaOf(*findMode(resources, page.mode), page.x, page.y, page.rotation);
            } else {
                deleteRecord(display);
            }
        }
    }
    XRRFreeScreenResources(resources);
    return switched;
}

bool restoreMonitor(Display* display, Window lease, MonitorArea& area) {
    if (!hasRandr(display)) {
        return false;
    }
    ModeRequests requests(display);
    ModeRecord record{};
    if (readRecord(display, record) != RecordFound::Record || record.lease != lease) {
        return false;
    }
    if (!putBack(display, record.desktop, area)) {
        return false;
    }
    deleteRecord(display);
    return true;
}

bool showsScreenExactly(unsigned modeWidth, unsigned modeHeight, Rotation rotation) {
    const bool sideways = (rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    const unsigned across = sideways ? modeHeight : modeWidth;
    const unsigned down = sideways ? modeWidth : modeHeight;
    return across == static_cast<unsigned>(kScreenWidth) && down == static_cast<unsigned>(kScreenHeight);
}

Window makeLease(Display* display) {
    const unsigned long from = nextXRequest(display);
    const Window lease = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                                       InputOnly, CopyFromParent, 0, nullptr);
    const unsigned long mark = lease;
    XChangeProperty(display, lease, leaseMarkAtom(display), XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    return xErrorSince(display, from) == Success ? lease : None;
}
