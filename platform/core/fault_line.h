// The line every display says when the run cannot go on, worded once for every system:
// what could not be done, then why.
#pragma once

#include <cstddef>

enum class Fault {
    NoDisplay, // "cannot open a display": nothing was shown
    NoPicture, // "cannot show the picture": the picture was shown, and can no longer be
};

// "cannot open a display: WHY" or "cannot show the picture: WHY", cut to fit.
void describeFault(char* text, std::size_t textSize, Fault fault, const char* why);
