// The picture's buffer on a Wayland output: the window's logical size at the compositor's
// scale, in the output's own pixels, and the whole factor that fits there, for the panels
// and scales people use.
#include <gtest/gtest.h>

#include "platform/core/page_convert.h"
#include "platform/wayland/frame.h"

TEST(WaylandScale, TheWholeFactorIsCountedInTheOutputsPixels) {
    struct Case {
        const char* what;
        std::int32_t logicalWidth, logicalHeight;
        std::uint32_t scale; // in 120ths
        std::int32_t width, height, factor;
    };
    const Case cases[] = {
        {"1920x1080 at 100 %", 1920, 1080, 120, 1920, 1080, 2},
        {"1920x1080 at 200 %", 960, 540, 240, 1920, 1080, 2},
        {"1920x1080 at 150 %", 1280, 720, 180, 1920, 1080, 2},
        {"2560x1600 at 200 %", 1280, 800, 240, 2560, 1600, 3},
        {"3840x2160 at 125 %", 3072, 1728, 150, 3840, 2160, 4},
        {"a 640x480 window at 200 %", 640, 480, 240, 1280, 960, 2},
        {"a 640x480 window at 150 %", 640, 480, 180, 960, 720, 1},
        {"a 640x480 window at 100 %", 640, 480, 120, 640, 480, 1},
        // Halves round away from zero, as the fractional-scale protocol has clients round.
        {"853 logical pixels at 150 %", 853, 480, 180, 1280, 720, 1},
        {"a third at 175 %", 1097, 617, 210, 1920, 1080, 2},
    };
    for (const Case& c : cases) {
        const std::int32_t width = devicePixels(c.logicalWidth, c.scale);
        const std::int32_t height = devicePixels(c.logicalHeight, c.scale);
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(height, c.height) << c.what;
        EXPECT_EQ(placePicture(width, height).scale, c.factor) << c.what;
    }
}
