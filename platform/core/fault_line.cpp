/*
 * Writes the fault's fixed wording, a colon and space, then why, truncated to fit.
 */
#include "platform/core/fault_line.h"

#include <cstdio>

void describeFault(char* text, std::size_t textSize, Fault fault, const char* why) {
    std::snprintf(text, textSize, "%s: %s", fault == Fault::NoDisplay ? "cannot open a display" : "cannot show the picture",
                  why);
}
