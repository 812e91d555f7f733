// What the process sets up around the demonstration before it starts, first thing in
// main, in the order its system needs: each system's own (platform/linux/process_start.cpp,
// platform/windows/process_start.cpp).
#pragma once

void startProcess();
