#include "platform/process/process_start.h"

#include "platform/process/close_signals.h"

// Windows gives a program its standard handles as they are, and gives the desktop its
// mode back itself when the process ends: only the requests to close are watched for,
// from the start, so that one made while the program starts is kept.
void startProcess() { watchCloseSignals(); }
