// What the process sets up around the demonstration before it starts, first thing in
// main, in the order its system needs: each system's own (on a Linux desktop
// platform/x11/process_start.cpp, which also starts the mode guardian;
// platform/windows/process_start.cpp; platform/web/process_start.cpp).
#pragma once

void startProcess();
