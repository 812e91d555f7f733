#include "platform/x11/monitor_mode.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>

#include "platform/display.h"
#include "platform/x11/desktop_record.h"
#include "platform/x11/errors.h"

namespace {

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

// Sets a recorded CRTC back as it was, each part checked against the server as it is now:
// it drives the outputs it drives now (a monitor plugged back may have come back as
// another output), and where the recorded mode is gone, or those outputs do not offer
// it, it gets the first output's preferred mode. False where the CRTC is gone, no mode
// is left for it, or the server refuses.
bool setCrtcBack(Display* display, CrtcSetting setting) {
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
            const MonitorArea area = areaOf(*mode, setting.x, setting.y, setting.rotation);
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
// recorded place and rotation. Only then is the monitor given back; anything else is the
// user's or the desktop's doing since, which giving back would undo.
bool showsAsSwitched(Display* display, const ModeRecord& record) {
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
    closeXDisplay(display);
    return found;
}

RRCrtc monitorAt(Display* display, int x, int y) {
    if (!hasRandr(display)) {
        return 0;
    }
    // A monitor unplugged between two of these requests (a dock, a DisplayLink adapter)
    // has the later ones about it refused, which is no fault: it is found nowhere. The
    // window's own monitor, where the server answered for it, is still the one found,
    // whatever was refused about another: taken for gone, it would be given its mode back
    // and switched again, two blank screens for nothing.
    expectXErrors(display);
    RRCrtc crtc = 0;
    if (XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display))) {
        CrtcSetting found{};
        MonitorArea area{};
        crtc = crtcAt(display, resources, x, y, found, area) ? found.crtc : 0;
        XRRFreeScreenResources(resources);
    }
    stopExpectingXErrors(display);
    return crtc;
}

bool switchMonitor(Display* display, const Lease& lease, int x, int y, MonitorShown& monitor) {
    monitor = MonitorShown{0, MonitorArea{x, y, 1, 1}};
    MonitorArea& area = monitor.area;
    if (!hasRandr(display)) {
        return false;
    }
    RecordGrab grab(display);
    ModeRecord record{};
    const RecordFound found = readRecord(display, record);
    if (found == RecordFound::Record && record.lease != lease && leaseStands(display, record.lease)) {
        return false;  // another run holds the switch
    }
    if (found == RecordFound::Record && showsAsSwitched(display, record) && !setCrtcBack(display, record.desktop)) {
        // A stale record's monitor, still as its run set it, would not take its mode back:
        // the record stays, and the monitor is not switched from a mode not its own.
        return false;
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
        monitor.crtc = desktop.crtc;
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

bool giveMonitorBack(Display* display, const Lease& lease) {
    if (!hasRandr(display)) {
        return false;
    }
    RecordGrab grab(display);
    ModeRecord record{};
    if (readRecord(display, record) != RecordFound::Record || record.lease != lease) {
        return false;
    }
    if (showsAsSwitched(display, record) && !setCrtcBack(display, record.desktop)) {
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
