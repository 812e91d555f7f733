// Why the run cannot go on, said where the person running it will see it: a line on
// standard error, headed by the program's name; where the system's programs have no
// console, in a message box as well. Each system's own (platform/linux/fault_report.cpp,
// platform/windows/fault_report.cpp). The caller then ends the process.
#pragma once

// Returns once the person has been told; may be called on any thread.
void reportFault(const char* text);
