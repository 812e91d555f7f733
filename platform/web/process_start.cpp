// A web page's program has nothing to set up before the demonstration: it has no
// standard streams to reopen, no signals that ask it to close (the page is closed with
// it) and no desktop mode to give back.
#include "platform/process/process_start.h"

void startProcess() {}
