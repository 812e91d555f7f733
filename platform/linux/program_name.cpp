/*
 * Gives the program's name, worked out once and kept for the process, from the short name it was
 * invoked by, with its last extension dropped.
 */
#include "platform/process/program_name.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

const char* programName() {
    // Worked out once, by whichever thread asks first.
    static const std::array<char, 64> name = [] {
        std::array<char, 64> text{};
        // A longer name is cut to 63 characters, leaving room for the terminating zero.
        std::snprintf(text.data(), text.size(), "%s", program_invocation_short_name);
        // Only a dot past the first character ends the name: "tool.sh" gives "tool", while ".rc"
        // stays whole.
        if (char* dot = std::strrchr(text.data(), '.'); dot != nullptr && dot != text.data()) {
            *dot = 0;
        }
        if (text[0] == 0) {
            std::snprintf(text.data(), text.size(), "disctrail");
        }
        return text;
    }();
    return name.data();
}
