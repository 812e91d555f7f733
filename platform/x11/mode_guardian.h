// Gives the desktop its monitor's mode back however the run ends, a crash or SIGKILL
// included.
//
// A small guardian process is started before the program opens its display, in a session
// and process group of its own, so that nothing sent to the run's process group (a
// terminal's Ctrl+C, Ctrl+Z or hang-up, a shell's kill %1) reaches it; it is no child of
// the program's, and leaves no zombie. Its name, "mode-guardian", is not the program's,
// so that killing the program by name leaves it to give the monitor back. It opens an X
// connection of its own, makes a lease (desktop_record.h) and tells the program, which
// switches a monitor only under that lease. Then it waits for its socket to the program
// to close, which the kernel does however the program ends, and gives back whatever
// monitor is still recorded under its lease: only what its run switched and did not give
// back itself.
#pragma once

#include "platform/x11/mode_record.h"

// Starts the guardian where an X server with RandR answers; elsewhere no mode is ever
// switched and there is nothing to guard. Call before any thread or X connection of the
// program exists.
void startModeGuardian();

// The guardian's lease while the guardian stands, waiting for it up to two seconds at the
// first call; {None, 0} where there is no guardian, it was not ready in time, or it has
// ended since: then no mode is switched, since nothing could give it back.
Lease modeGuardianLease();
