#include "platform/x11/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xproto.h>
#include <unistd.h>

#include "platform/process/fault_report.h"

namespace {

// Errors recorded inside a check: the last few, by serial. A caller asks only for the
// errors of requests it has just made, so the oldest may go.
struct RecordedError {
    unsigned long serial;
    int code;
};
constexpr int kRecorded = 16;

// Xlib reports an error on the thread whose call met it, and only one thread at a time
// makes X calls (the display's own thread, or the guardian's only one), so one thread at
// a time touches these.
struct XErrors {
    Display* expecting;  // the connection whose errors are recorded, for now
    int checks;          // how many checks on it are open, one inside another
    RecordedError recorded[kRecorded];
    int recordedCount;   // how many were ever recorded in this check; the last kRecorded kept
    Display* closing;    // a connection about to close: a fault on it is told by numbers alone
    Window framed;       // the program's window, around which frames may go (excuseGoneFramesAround)
    bool fault;          // an error outside every check
    Display* faultDisplay;  // null where the connection could no longer be asked
    XErrorEvent faultEvent;
};

XErrors gErrors;

// Xlib calls this for every error reply; no request may be made from here, so a fault
// is only recorded, and reported once the call that caused it has returned.
int onXError(Display* display, XErrorEvent* event) {
    const bool goneFrame = event->error_code == BadWindow && event->request_code == X_TranslateCoords &&
                           gErrors.framed != None && event->resourceid != gErrors.framed;
    if (display == gErrors.expecting) {
        gErrors.recorded[gErrors.recordedCount++ % kRecorded] = RecordedError{event->serial, event->error_code};
    } else if (!gErrors.fault && !goneFrame) {
        gErrors.fault = true;
        gErrors.faultDisplay = display == gErrors.closing ? nullptr : display;
        gErrors.faultEvent = *event;
    }
    return 0;
}

// The server went away under the program. Xlib cannot go on after this handler, and
// with the server gone there is no mode left to give back.
int onLostServer(Display*) {
    reportFault("lost the display: the X server closed the connection");
    _exit(1);
}

// The request's name as Xlib's error database knows it ("X_ConfigureWindow", or for an
// extension "RRGetCrtcInfo"), with its extension's name and opcodes.
void describeRequest(Display* display, const XErrorEvent& event, char* text, std::size_t size) {
    char key[64];
    char name[128] = "";
    char extension[64] = "";
    if (event.request_code < 128) {
        std::snprintf(key, sizeof key, "%d", event.request_code);
        XGetErrorDatabaseText(display, "XRequest", key, "", name, sizeof name);
        std::snprintf(text, size, "%s (%d)", name[0] != 0 ? name : "core request", event.request_code);
        return;
    }
    int count = 0;
    char** extensions = XListExtensions(display, &count);
    for (int i = 0; i < count && extension[0] == 0; ++i) {
        int major = 0, firstEvent = 0, firstError = 0;
        if (XQueryExtension(display, extensions[i], &major, &firstEvent, &firstError) && major == event.request_code) {
            std::snprintf(extension, sizeof extension, "%s", extensions[i]);
        }
    }
    if (extensions != nullptr) {
        XFreeExtensionList(extensions);
    }
    std::snprintf(key, sizeof key, "%s.%d", extension, event.minor_code);
    XGetErrorDatabaseText(display, "XRequest", key, "", name, sizeof name);
    std::snprintf(text, size, "%s %s (%d.%d)", extension[0] != 0 ? extension : "extension",
                  name[0] != 0 ? name : "request", event.request_code, event.minor_code);
}

} // namespace

void handleXErrors() {
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onLostServer);
}

void expectXErrors(Display* display) {
    XSync(display, False);
    if (gErrors.checks++ == 0) {
        gErrors.expecting = display;
        gErrors.recordedCount = 0;
    }
}

void stopExpectingXErrors(Display* display) {
    XSync(display, False);
    if (gErrors.checks > 0 && --gErrors.checks == 0) {
        gErrors.expecting = nullptr;
    }
}

unsigned long nextXRequest(Display* display) { return NextRequest(display); }

int xErrorSince(Display* display, unsigned long from) {
    XSync(display, False);
    const int kept = std::min(gErrors.recordedCount, kRecorded);
    const RecordedError* first = nullptr;
    for (int i = 0; i < kept; ++i) {
        const RecordedError& error = gErrors.recorded[i];
        if (error.serial >= from && (first == nullptr || error.serial < first->serial)) {
            first = &error;
        }
    }
    return first != nullptr ? first->code : Success;
}

void excuseGoneFramesAround(Window window) { gErrors.framed = window; }

void endOnXFault() {
    if (!gErrors.fault) {
        return;
    }
    const XErrorEvent& event = gErrors.faultEvent;
    char text[400];
    if (gErrors.faultDisplay != nullptr) {
        char request[200];
        char error[160];
        describeRequest(gErrors.faultDisplay, event, request, sizeof request);
        XGetErrorText(gErrors.faultDisplay, event.error_code, error, sizeof error);
        std::snprintf(text, sizeof text, "the X server refused a request: %s: %s", request, error);
    } else {
        std::snprintf(text, sizeof text, "the X server refused a request: request %d.%d: error %d", event.request_code,
                      event.minor_code, event.error_code);
    }
    reportFault(text);
    _exit(1);
}

void xDisplayClosing(Display* display) {
    gErrors.closing = display;
    if (gErrors.faultDisplay == display) {
        gErrors.faultDisplay = nullptr;
    }
}

void closeXDisplay(Display* display) {
    XSync(display, False);
    endOnXFault();
    xDisplayClosing(display);
    XCloseDisplay(display);
    // Its address may be a later connection's.
    gErrors.closing = nullptr;
}
