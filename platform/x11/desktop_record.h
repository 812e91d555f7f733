// The record of a monitor's desktop mode on the root window, and the lease it stands
// under.
//
// A run that switches a monitor first records there what the monitor showed, under the
// lease of its guardian process (mode_guardian.cpp): a window of the guardian's
// connection, marked with the lease's token. The record is read, written and deleted only
// with the server grabbed, so no other run reads or writes it between one run's look and
// its change. A record counts as held by another run only while a window stands that
// carries that record's lease, token and all; any other record is stale.
//
// The property is any client's to write, so what is read there is untrusted: it decodes
// with bounds (mode_record.h), and anything that does not is no record.
#pragma once

#include <X11/Xlib.h>

#include "platform/x11/mode_record.h"

// A new lease for `display`'s connection: a window that lives as long as the connection,
// marked with its own id and a token from the kernel's random source. {None, 0} where the
// server refuses or no random value can be had.
Lease makeLease(Display* display);

// Whether a window stands that carries exactly this lease's mark: its window id and its
// token. A window id the server has since given to another client, or any window another
// client marked, does not.
bool leaseStands(Display* display, const Lease& lease);

// The server grabbed, so that no other run reads or writes the record, or switches,
// between this one's look and its change; and every error of the requests made meanwhile
// the caller's to take (errors.h).
class RecordGrab {
public:
    explicit RecordGrab(Display* display);
    ~RecordGrab();
    RecordGrab(const RecordGrab&) = delete;
    RecordGrab& operator=(const RecordGrab&) = delete;

private:
    Display* display_;
};

enum class RecordFound {
    Nothing,
    Record,
    Undecodable,  // a property of the record's name that holds no record
};

// Under a RecordGrab only.
RecordFound readRecord(Display* display, ModeRecord& record);
void writeRecord(Display* display, const ModeRecord& record);
void deleteRecord(Display* display);
