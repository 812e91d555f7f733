// Why the run cannot go on, in a web page: a line on standard error, which the page shows
// in place of the picture (index.html's printErr).
#include "platform/process/fault_report.h"

#include <cstdio>

#include "platform/process/program_name.h"

void reportFault(const char* text) {
    std::fprintf(stderr, "%s: %s\n", programName(), text);
}
