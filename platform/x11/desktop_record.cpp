/*
 * Keeps the mode record as a CARDINAL property on the root window, and makes and checks leases: a
 * lease is a 1x1 InputOnly window on the root carrying a three-item mark of its own id and a
 * random token. makeLease and leaseStands take the serial before their requests and ask
 * xErrorSince afterwards, so they rely on an error check already open on the connection.
 * RecordGrab opens such a check and holds the server grabbed for its lifetime, and readRecord,
 * writeRecord and deleteRecord are meant to run inside it. The item layout itself is left to
 * mode_record's decode and encode.
 */
#include "platform/x11/desktop_record.h"

#include <X11/Xatom.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/x11/errors.h"

namespace {

constexpr char kRecordName[] = "_DISCTRAIL_DESKTOP_MODE";
constexpr char kLeaseMarkName[] = "_DISCTRAIL_LEASE";

// The mark a lease window carries: its own id, as EWMH's check windows name themselves,
// and the lease's token, low 32 bits first.
constexpr int kMarkItems = 3;

// With only_if_exists False the server creates the atom where none exists yet, so the first writer
// of the property needs no other setup.
Atom recordAtom(Display* display) { return XInternAtom(display, kRecordName, False); }
Atom leaseMarkAtom(Display* display) { return XInternAtom(display, kLeaseMarkName, False); }

// A value no other run has: 64 bits from the kernel's random source. 0, which is no
// token, where none can be had.
std::uint64_t newToken() {
    // Starts at 0, so any path that does not fill all eight bytes returns no token.
    std::uint64_t token = 0;
    ssize_t got = 0;
    do {
        // Flags 0 block until the kernel's pool is ready; a signal interrupting the wait is
        // retried rather than taken as failure.
        got = getrandom(&token, sizeof token, 0);
    } while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof token) ? token : 0;
}

} // namespace

Lease makeLease(Display* display) {
    const std::uint64_t token = newToken();
    // No token means no lease: leaseStands refuses a token of 0 anyway.
    if (token == 0) {
        return Lease{None, 0};
    }
    // Taken before the window is created, so a refusal of either the creation or the property
    // change counts.
    const unsigned long from = nextXRequest(display);
    // Never mapped here, and InputOnly, so it shows nothing; its only use is to carry the mark.
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                                        InputOnly, CopyFromParent, 0, nullptr);
    // Xlib takes a 32-bit property's items as longs.
    const long mark[kMarkItems] = {static_cast<long>(window), static_cast<long>(token & 0xffffffffu),
                                   static_cast<long>(token >> 32)};
    XChangeProperty(display, window, leaseMarkAtom(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(mark), kMarkItems);
    // xErrorSince waits for both requests to be answered before the lease is handed out.
    return xErrorSince(display, from) == Success ? Lease{window, token} : Lease{None, 0};
}

bool leaseStands(Display* display, const Lease& lease) {
    // So makeLease's {None, 0} never counts as standing.
    if (lease.window == None || lease.token == 0) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const unsigned long from = nextXRequest(display);
    // One item more than the mark, so a longer property shows as count 4 or remaining above 0. A
    // property of another type comes back with no items and fails the check.
    const int status = XGetWindowProperty(display, lease.window, leaseMarkAtom(display), 0, kMarkItems + 1, False,
                                          XA_CARDINAL, &type, &format, &count, &remaining, &data);
    bool marked = status == Success && type == XA_CARDINAL && format == 32 && count == kMarkItems && remaining == 0;
    if (marked) {
        const auto* items = reinterpret_cast<const long*>(data);
        const auto item = [&](int index) { return static_cast<std::uint32_t>(items[index]); };
        // Each item is cut to 32 bits first, so a sign-extended long compares right. Token
        // 0x0000000500000007 is stored as items 7 and 5, and 7 | 5 << 32 rebuilds it.
        marked = item(0) == lease.window && (item(1) | static_cast<std::uint64_t>(item(2)) << 32) == lease.token;
    }
    if (data != nullptr) {
        XFree(data);
    }
    // A window that has gone answers BadWindow, which makes the lease not stand even where status
    // looked good.
    return xErrorSince(display, from) == Success && marked;
}

RecordGrab::RecordGrab(Display* display) : display_(display) {
    // The check opens, and waits for earlier requests, before the grab, so the grab's own errors
    // are recorded for the caller.
    expectXErrors(display_);
    XGrabServer(display_);
}

RecordGrab::~RecordGrab() {
    // Ungrabbing before the check closes lets stopExpectingXErrors' sync carry the ungrab to the
    // server and record its errors too.
    XUngrabServer(display_);
    stopExpectingXErrors(display_);
}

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
    // A type of None means no property at all; any property present that fails the type, format,
    // leftover or decode test is Undecodable, not Nothing.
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
    // Only the first `count` items are filled, and only those are written.
    const int count = encodeModeRecord(record, items);
    XChangeProperty(display, DefaultRootWindow(display), recordAtom(display), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items), count);
}

// Deleting a property that is absent is no error in X, so this may run whether or not a record
// stands.
void deleteRecord(Display* display) { XDeleteProperty(display, DefaultRootWindow(display), recordAtom(display)); }
