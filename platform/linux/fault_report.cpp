#include "platform/process/fault_report.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

#include "platform/process/program_name.h"

void reportFault(const char* text) {
    // One write, so that the line stays whole beside another thread's output, and no
    // stdio, whose lock a thread that ends the process may hold.
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%s: %s\n", programName(), text);
    if (length < 0) {
        return;  // nothing could be formatted, and the buffer holds nothing to write
    }
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
}
