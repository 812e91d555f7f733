// What the system sends to ask a program to end, from outside its window, reaches the
// program as a request to close its window: on Linux SIGINT, SIGTERM and SIGHUP, which a
// terminal, a session manager or `kill` sends (platform/linux/close_signals.cpp); on
// Windows a console's Ctrl+C, its closing, log-off and shut-down
// (platform/windows/close_signals.cpp).
#pragma once

// Installs the handlers. Call first thing in main: a request that comes while the
// program starts is kept until the display takes it.
void watchCloseSignals();

// Whether such a request has come since the last call. Safe on any thread.
bool takeCloseSignal();
