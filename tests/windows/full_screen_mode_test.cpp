// Full screen on Windows: the real 640x480 mode where the change took, and full screen on
// the desktop's own mode where Windows refused it though the mode is listed (a remote
// session, a mirrored display). Wine never refuses, so the decision is tested here.
#include <gtest/gtest.h>

#include "platform/windows/full_screen_mode.h"

namespace {

struct Case {
    const char* what;
    bool realMode;
    int shownWidth;
    int shownHeight;
    KeptFullScreen kept;
};

const Case kCases[] = {
    {"the real mode, taken", true, 640, 480, KeptFullScreen::AsMade},
    {"the real mode, refused on a 1920x1080 desktop", true, 1920, 1080, KeptFullScreen::DesktopMode},
    {"the real mode, refused on a 640x400 one", true, 640, 400, KeptFullScreen::DesktopMode},
    {"the real mode, shown turned a quarter", true, 480, 640, KeptFullScreen::DesktopMode},
    {"the desktop's mode, as asked where none is listed", false, 1920, 1080, KeptFullScreen::AsMade},
    {"the desktop's mode, which is 640x480", false, 640, 480, KeptFullScreen::AsMade},
};

TEST(KeptFullScreen, TheRealModeWhereItTookTheDesktopsOtherwise) {
    for (const Case& c : kCases) {
        EXPECT_EQ(keptFullScreen(c.realMode, c.shownWidth, c.shownHeight), c.kept) << c.what;
    }
}

} // namespace
