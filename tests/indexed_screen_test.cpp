// The indexed screen every display keeps: nothing happens to a closed one, the palette
// takes only its own entries, the changed area bounds every disc drawn since it was
// taken, and a refused request reads the same on every display.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/indexed_screen.h"

namespace {

// Gives a cleared screen already marked open, the starting state for every test after the first.
std::unique_ptr<IndexedScreen> openedScreen() {
    auto screen = std::make_unique<IndexedScreen>();
    clearScreen(*screen);
    screen->open = true;
    return screen;
}

// Every call on a screen not yet open must leave it as cleared: no palette change, an empty
// changed area and every page byte still zero. A key pushed meanwhile stays queued and is given
// out only once the screen is open.
TEST(IndexedScreen, AClosedScreenTakesNothingAndGivesNoKey) {
    auto screen = std::make_unique<IndexedScreen>();
    clearScreen(*screen);
    pushKey(screen->keys, KeyText{{'a', 0}, 1});
    setScreenPaletteEntry(*screen, 1, 255, 255, 255);
    fillScreenCircle(*screen, 320, 240, 30, 7);
    EXPECT_FALSE(screen->paletteChanged);
    EXPECT_TRUE(screen->changed.empty());
    EXPECT_EQ(std::count(screen->page, screen->page + sizeof screen->page, 0), kScreenWidth * kScreenHeight);
    EXPECT_TRUE(takeScreenKey(*screen).empty());
    screen->open = true;
    EXPECT_EQ(takeScreenKey(*screen).chars[0], 'a') << "the key waits until the screen is open";
}

TEST(IndexedScreen, ThePaletteTakesOnlyItsOwnEntriesAsLevels) {
    struct Case {
        int index;
        bool taken;
    };
    // Both ends of the palette, 0 and 255, are taken; a negative index, 256 and a huge index are
    // refused.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{255, true}, Case{256, false}, Case{1 << 30, false}}) {
        auto screen = openedScreen();
        setScreenPaletteEntry(*screen, c.index, 255, 128, 3);
        EXPECT_EQ(screen->paletteChanged, c.taken) << "entry " << c.index;
        if (c.taken) {
            // Levels run from 0 to 63 where the samples run from 0 to 255: 255 gives 63, 128 gives
            // 32 and 3 gives 0, as dividing by four would.
            EXPECT_EQ(screen->levels[c.index][0], 63);
            EXPECT_EQ(screen->levels[c.index][1], 32);
            EXPECT_EQ(screen->levels[c.index][2], 0);
        }
    }
}

TEST(IndexedScreen, TheChangedAreaBoundsEveryDiscSinceItWasTaken) {
    struct Disc {
        float x, y, radius;
    };
    // Runs of one or two discs, some reaching past the page's edges and some wholly off it.
    const std::vector<std::vector<Disc>> runs = {
        {{100, 100, 16}},
        {{100, 100, 16}, {500, 400, 48}},
        {{-10, 20, 30}, {630, 470, 24}},
        {{320, 240, 20}, {-500, -500, 10}},  // the second wholly off the page
        {{-500, -500, 10}},
    };
    for (const std::vector<Disc>& discs : runs) {
        auto screen = openedScreen();
        auto expected = std::make_unique<IndexedScreen>();
        // The expected bound starts empty, and each drawn rectangle widens it by taking the least
        // top and left and the greatest bottom and right.
        DirtyRect bound = kNothingDrawn;
        for (const Disc& disc : discs) {
            fillScreenCircle(*screen, disc.x, disc.y, disc.radius, 9);
            // The same discs drawn by rasterCircle on a fresh page give both the pixels the screen
            // must hold and the rectangles its changed area must bound.
            const DirtyRect drawn = rasterCircle(expected->page, disc.x, disc.y, disc.radius, 9);
            // An empty rectangle stays out of the bound, as in the last two runs, where a disc
            // lies wholly off the page.
            if (!drawn.empty()) {
                bound = DirtyRect{std::min(bound.top, drawn.top), std::max(bound.bottom, drawn.bottom),
                                  std::min(bound.left, drawn.left), std::max(bound.right, drawn.right)};
            }
        }
        // Comparing the pages as strings checks every pixel in one expectation.
        EXPECT_EQ(std::string(screen->page, screen->page + sizeof screen->page),
                  std::string(expected->page, expected->page + sizeof expected->page));
        EXPECT_EQ(screen->changed.top, bound.top);
        EXPECT_EQ(screen->changed.bottom, bound.bottom);
        EXPECT_EQ(screen->changed.left, bound.left);
        EXPECT_EQ(screen->changed.right, bound.right);
    }
}

TEST(IndexedScreen, ARefusedRequestSaysWhatIsOfferedAndWhatWasAsked) {
    char text[300];
    // The request of two pages of 800x600 at 32 bits and 60 Hz must be named back beside the one
    // offer, a single 640x480 page of 8 bits.
    describeRefusedRequest(text, sizeof text, 800, 600, 32, 2, 60);
    EXPECT_STREQ(text, "cannot open a display: it offers one 640x480 page of 8 bits at its own refresh rate, not "
                       "2 page(s) of 800x600 at 32 bits and 60 Hz");
}

} // namespace
