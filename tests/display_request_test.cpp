// What openDisplay accepts: the one page the display offers, at its own refresh rate,
// and nothing else.
#include <gtest/gtest.h>

#include "platform/core/display_request.h"

namespace {

// One call to offersPage: the fields are its arguments in order, and `offered` is the answer
// expected.
struct Request {
    const char* what;
    std::int32_t width, height, bitsPerPixel, pages, refreshRate;
    bool offered;
};

// Each row after the first changes a single thing from the accepted request, so a failing row
// shows which check let it through. A refresh rate of 0 is the only one accepted.
const Request kRequests[] = {
    {"the program's own", 640, 480, 8, 1, 0, true},
    {"another width", 800, 480, 8, 1, 0, false},
    {"another height", 640, 400, 8, 1, 0, false},
    {"true colour", 640, 480, 32, 1, 0, false},
    {"two pages", 640, 480, 8, 2, 0, false},
    {"no page", 640, 480, 8, 0, 0, false},
    {"a refresh rate of its own", 640, 480, 8, 1, 60, false},
    {"negative sizes", -640, -480, 8, 1, 0, false},
};

TEST(DisplayRequestTest, OnlyTheOnePageAtTheDisplaysOwnRateIsOffered) {
    for (const Request& request : kRequests) {
        EXPECT_EQ(offersPage(request.width, request.height, request.bitsPerPixel, request.pages, request.refreshRate),
                  request.offered)
            << request.what;
    }
}

} // namespace
