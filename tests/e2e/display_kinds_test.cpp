// The picture on every kind of display people run: X at 8, 16, 24 and 30 bits, Xwayland and
// native Wayland under weston. On each it shows, in the palette's own colours where the
// screen holds them exactly, Alt+Enter switches between full screen and a window, and a
// key or a request to close the window ends the run with status 0, with nothing said.
#include <X11/keysym.h>

#include <algorithm>

#include "platform/core/page_convert.h"
#include "platform/display.h"
#include "program_fixture.h"

namespace {

enum class Server { Xvfb, Xwayland, Wayland };

struct Kind {
    const char* name;
    Server server;
    int depth;          // of the screen the picture is read back from
    bool exactColours;  // the screen holds every 8-bit intensity the palette shows
};

void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class DisplayKindTest : public DisctrailTest, public testing::WithParamInterface<Kind> {
protected:
    void start() {
        const Kind& kind = GetParam();
        if (kind.server == Server::Xvfb) {
            server = startXvfb(1024, 768, kind.depth);
            if (kind.depth == 30) {
                programEnvironment = sanitizerEnvironment({.noLeakReport = true});  // SDL draws through GL there
            }
            ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
        } else if (kind.server == Server::Xwayland) {
            ASSERT_NO_FATAL_FAILURE(startOnXwayland());
        } else {
            ASSERT_NO_FATAL_FAILURE(startOnWayland());
        }
    }

    // Where the picture is seen: the X screen, or weston's output on the host.
    Screenshot seen() {
        return host ? takeScreenshotOf(host.get(), kWestonOutput) : takeScreenshot(display.get());
    }

    // Full screen shows the picture centred on black, nothing of the desktop around it;
    // a window leaves the desktop (here, beyond the picture's right edge) in sight.
    bool desktopShowsBesideThePicture() {
        const Screenshot picture = seen();
        return nonBlackInPatch(picture, picture.width - 64, picture.height / 2, 32) > 0;
    }

    void waitForFullScreen(bool fullScreen, const std::string& when) {
        const std::optional<double> seenSo =
            pollUntil([&] { return desktopShowsBesideThePicture() != fullScreen; }, kEndLimit);
        EXPECT_TRUE(seenSo) << when << ": " << (fullScreen ? "the desktop still shows" : "no desktop shows")
                            << " beside the picture";
    }
};

TEST_P(DisplayKindTest, ShowsThePictureSwitchesWithAltEnterAndEndsOnAKey) {
    const Kind& kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    // Weston fades a new surface in: the picture settles in its own colours.
    PixelCounts counts;
    const std::optional<double> settled = pollUntil(
        [&] {
            const Screenshot picture = seen();
            counts = countPixels(picture, {0, 0, picture.width, picture.height});
            return counts.nonBlackInside > 100 && (!kind.exactColours || counts.undisplayable == 0);
        },
        kEndLimit);
    EXPECT_TRUE(settled) << counts.nonBlackInside << " pixels drawn; a colour no palette entry shows: "
                         << describe(counts.firstUndisplayable) << " at " << counts.firstUndisplayableX << ","
                         << counts.firstUndisplayableY;
    waitForFullScreen(true, "at the start");
    if (host) {
        // On weston's output, full screen is the output's real size: the picture at the
        // largest whole factor, centred, black around it, never stretched to the output's
        // shape (Xwayland's emulated 640x480 would be).
        const Placement at = placePicture(kWestonOutput.width, kWestonOutput.height);
        const Rect inside{at.offsetX, at.offsetY, kScreenWidth * at.scale, kScreenHeight * at.scale};
        const PixelCounts around = countPixels(seen(), inside);
        EXPECT_EQ(around.nonBlackOutside, 0) << "picture outside " << describe(inside) << ", e.g. at "
                                             << around.firstOutsideX << "," << around.firstOutsideY;
    }

    typeChord(display.get(), {XK_Alt_L, XK_Return});
    waitForFullScreen(false, "after Alt+Enter");
    typeChord(display.get(), {XK_Alt_L, XK_Return});
    waitForFullScreen(true, "after Alt+Enter again");

    typeChord(display.get(), {XK_a});
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
    note(std::string(kind.name) + ": picture after " + std::to_string(secondsToWindow) + " s");
}

// The title bar libdecor draws above a window's picture on Wayland: a strip of one dark
// colour across at least most of the picture's width, a few dozen pixels high, and the
// picture directly below it. Weston's panel and background, as the tests set them up, are
// light; the picture's own black, which a window caught before weston has decorated it
// shows as a dark run hundreds of pixels high, is no title bar.
std::optional<Rect> findTitleBar(const Screenshot& output) {
    constexpr int kLeastWidth = 400;
    constexpr int kLeastHeight = 8;
    constexpr int kMostHeight = 64;
    constexpr int kPictureHeight = 480;
    for (int y = 0; y < output.height; ++y) {
        int start = 0;
        for (int x = 1; x <= output.width; ++x) {
            if (x < output.width && output.at(x, y) == output.at(start, y)) {
                continue;
            }
            const Rgb colour = output.at(start, y);
            const bool dark = std::max({colour.red, colour.green, colour.blue}) < 48;
            if (dark && !colour.isBlack() && x - start >= kLeastWidth) {
                const int right = x - 1;
                int bottom = y;
                while (bottom + 1 < output.height && output.at(start, bottom + 1) == colour &&
                       output.at(right, bottom + 1) == colour) {
                    ++bottom;
                }
                const int height = bottom - y + 1;
                if (height >= kLeastHeight && height <= kMostHeight && bottom + kPictureHeight < output.height) {
                    return Rect{start, y, x - start, height};
                }
            }
            start = x;
        }
    }
    return std::nullopt;
}

// Whether `area` shows the same in both screenshots.
bool sameIn(const Screenshot& first, const Screenshot& second, const Rect& area) {
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            if (!(first.at(x, y) == second.at(x, y))) {
                return false;
            }
        }
    }
    return true;
}

// The close button: a square as high as the title bar, at its right end.
Rect closeButtonOf(const Rect& titleBar) {
    return {titleBar.left + titleBar.width - titleBar.height, titleBar.top, titleBar.height, titleBar.height};
}

// Whether most of `area` looks different in `now` than in `before`: a button that shows the
// pointer over it. Weston's own pointer, drawn over the button, covers less than half of it.
bool mostlyChanged(const Screenshot& before, const Screenshot& now, const Rect& area) {
    int changed = 0;
    for (int y = area.top; y < area.top + area.height; ++y) {
        for (int x = area.left; x < area.left + area.width; ++x) {
            changed += before.at(x, y) == now.at(x, y) ? 0 : 1;
        }
    }
    return 2 * changed > area.width * area.height;
}

TEST_P(DisplayKindTest, ARequestToCloseTheWindowEndsTheRunWithStatusZero) {
    const Kind& kind = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    if (kind.server != Server::Wayland) {
        ASSERT_TRUE(acceptsCloseRequest(display.get(), window.id));
        sendCloseRequest(display.get(), window.id);
    } else {
        // On Wayland only the window's own decorations offer to close it, and they are
        // drawn only around a window: its close button, clicked as a person does, once it
        // shows that the pointer is over it.
        // Weston places and decorates the window over several of its repaints: the title bar
        // counts once it stands in the same place, drawn the same, in two looks in a row.
        typeChord(display.get(), {XK_Alt_L, XK_Return});
        waitForFullScreen(false, "after Alt+Enter");
        std::optional<Rect> titleBar;
        std::optional<Rect> previousBar;
        Screenshot unhovered;
        Screenshot previous;
        const std::optional<double> settled = pollUntil(
            [&] {
                Screenshot now = seen();
                titleBar = findTitleBar(now);
                const bool stands = titleBar && previousBar && *titleBar == *previousBar &&
                                    sameIn(previous, now, *titleBar);
                previousBar = titleBar;
                previous = now;
                unhovered = std::move(now);
                return stands;
            },
            kEndLimit);
        EXPECT_TRUE(settled) << "no title bar stood still on weston's output; the last found: "
                             << (titleBar ? describe(*titleBar) : std::string("none"));
        if (!settled) {
            keepScreenshotIfFailed(unhovered, "e2e-wayland-no-title-bar");
            return;
        }
        const Rect button = closeButtonOf(*titleBar);
        ASSERT_TRUE(clickOnWeston(host.get(), button.left + button.width / 2, button.top + button.height / 2,
                                  [&] { return mostlyChanged(unhovered, seen(), button); }))
            << "the close button at " << describe(button) << " never showed the pointer over it";
    }
    const ExitResult result = waitForProgramExit();
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

const Kind kKinds[] = {
    {"Xvfb8", Server::Xvfb, 8, true},  // PseudoColor: the palette is the screen's colormap
    {"Xvfb16", Server::Xvfb, 16, false},
    {"Xvfb24", Server::Xvfb, 24, true},
    {"Xvfb30", Server::Xvfb, 30, true},
    {"Xwayland", Server::Xwayland, 24, true},
    {"Wayland", Server::Wayland, 24, true},
};

INSTANTIATE_TEST_SUITE_P(Displays, DisplayKindTest, testing::ValuesIn(kKinds),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

} // namespace
