// The picture on the Wayland desktops people run, at the scales they run them: weston,
// sway, KWin and mutter, on a 1920x1080 panel (and sway on a 2560x1600 one) at 100 %,
// 150 % and 200 %, the program as a Wayland client of the compositor's and as an X client
// of its Xwayland. What counts is what the output shows once the compositor has
// composited it, as a person sees it: the picture full screen, 4:3, centred on black, by
// the largest whole factor in device pixels, every picture pixel an exact block of one
// colour of the palette's; Shift alone changes nothing, a letter ends the run with status
// 0; nothing on standard error, nothing of the run left behind.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include "program_fixture.h"

#include "compositors.h"
#include "private_session.h"
#include "sockets.h"

namespace {

// How long the picture has to show as it must, from the program's start: the window, its
// first picture and a trail that reaches all four of the picture's edges. Only a failure
// waits this long.
constexpr std::chrono::milliseconds kPictureLimit = 60000ms;
// Looks in a row whose picture has changed and whose picture's extent stays the same,
// before the extent counts as the picture's own and not a trail still growing.
constexpr int kSteadyLooks = 3;

enum class Path {
    Native,    // a Wayland client, in the session as it is (WAYLAND_DISPLAY and DISPLAY both set)
    Xwayland,  // an X client of the compositor's Xwayland, as with SDL_VIDEODRIVER=x11
};

// What a person must see.
struct Expectation {
    // Crisp: the picture at exactly `factor` device pixels per picture pixel, centred,
    // every picture pixel an exact factor x factor block of one of the palette's colours,
    // at most 256 colours on the output.
    // Otherwise the compositor offers the program no way to be crisp, and says why in
    // `why`: the picture may be filtered, but it still keeps 4:3, centred on black, between
    // `leastHeight` and `mostHeight` device pixels high.
    bool crisp;
    int factor;
    int leastHeight;
    int mostHeight;
    const char* why;
};

constexpr Expectation crispBy(int factor) { return {true, factor, 0, 0, ""}; }
constexpr Expectation mayBlur(int leastHeight, int mostHeight, const char* why) {
    return {false, 0, leastHeight, mostHeight, why};
}

struct Row {
    const char* name;
    CompositorKind compositor;
    OutputSetup output;
    Path path;
    Expectation expected;
    int runs = 1;  // runs of the program, one after another, in the one session
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Where the picture must be at `factor`: centred on the output.
Rect pictureAt(const OutputSetup& output, int factor) {
    return {(output.width - 640 * factor) / 2, (output.height - 480 * factor) / 2, 640 * factor, 480 * factor};
}

// What one look at the output found.
struct Look {
    Screenshot output;
    Rect bounds{0, 0, 0, 0};  // of everything not black
    std::size_t colours = 0;
    BlockCounts blocks;
    PixelCounts levels;  // `undisplayable`: pixels in none of the palette's 64 levels per channel
    std::string faults;  // empty when the look shows what the row expects
};

Look lookAt(Screenshot output, const Row& row) {
    Look look;
    look.output = std::move(output);
    look.bounds = nonBlackBounds(look.output);
    std::ostringstream faults;
    const OutputSetup& setup = row.output;
    if (look.output.width != setup.width || look.output.height != setup.height) {
        faults << "the output read back is " << look.output.width << "x" << look.output.height << "; ";
        look.faults = faults.str();
        return look;
    }
    const Rect& seen = look.bounds;
    look.colours = distinctColours(look.output);
    if (row.expected.crisp) {
        const Rect picture = pictureAt(setup, row.expected.factor);
        look.blocks = countMixedBlocks(look.output, picture, row.expected.factor);
        look.levels = countPixels(look.output, picture);
        if (!(seen == picture)) {
            faults << "what is not black covers " << describe(seen) << ", not the picture's " << describe(picture)
                   << " at x" << row.expected.factor << "; ";
        }
        if (look.colours > 256) {
            faults << look.colours << " colours on the output, more than a palette has; ";
        }
        if (look.blocks.mixed > 0) {
            faults << look.blocks.mixed << " of " << look.blocks.blocks << " blocks of " << row.expected.factor << "x"
                   << row.expected.factor << " not one colour, the first at (" << look.blocks.firstMixedX << ","
                   << look.blocks.firstMixedY << "); ";
        }
        if (look.levels.undisplayable > 0) {
            faults << look.levels.undisplayable << " pixels in none of the palette's levels, e.g. "
                   << describe(look.levels.firstUndisplayable) << "; ";
        }
    } else {
        // Filtering may spread the picture's edge by a pixel on each side.
        constexpr int kEdge = 2;
        const bool fourByThree = std::abs(seen.width * 3 - seen.height * 4) <= 4 * kEdge;
        const bool centred = std::abs(2 * seen.left + seen.width - setup.width) <= 2 * kEdge &&
                             std::abs(2 * seen.top + seen.height - setup.height) <= 2 * kEdge;
        const bool sized = seen.height >= row.expected.leastHeight - kEdge &&
                           seen.height <= row.expected.mostHeight + kEdge;
        if (!fourByThree || !centred || !sized) {
            faults << "what is not black covers " << describe(seen) << ": " << (fourByThree ? "" : "not 4:3, ")
                   << (centred ? "" : "not centred, ")
                   << (sized ? "" : "not " + std::to_string(row.expected.leastHeight) + " to " +
                                        std::to_string(row.expected.mostHeight) + " high, ");
            faults << "on " << setup.width << "x" << setup.height << "; ";
        }
    }
    look.faults = faults.str();
    return look;
}

class CompositorTest : public testing::TestWithParam<Row> {
protected:
    void TearDown() override {
        discardRun(program);
        compositor.reset();
    }

    void startCompositor() {
        const Row& row = GetParam();
        const auto started = std::chrono::steady_clock::now();
        try {
            compositor = std::make_unique<Compositor>(row.compositor, row.output);
        } catch (const std::exception& error) {
            FAIL() << describe(row.compositor) << " did not start: " << error.what();
        }
        std::cout << "[ measured ] " << describe(row.compositor) << " ready to start programs after "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s"
                  << std::endl;
    }

    void startProgram() {
        static const std::string copy = sessionCopyOf(programPath());
        std::vector<std::string> environment = compositor->sessionEnvironment();
        if (GetParam().path == Path::Xwayland) {
            environment.push_back("SDL_VIDEODRIVER=x11");
        }
        // Natively, SDL 2.26 draws through GL, whose driver's own allocations a leak report
        // cannot tell from anyone's (program_fixture.h).
        const std::vector<std::string> sanitizer = sanitizerEnvironment({.noLeakReport = true});
        environment.insert(environment.end(), sanitizer.begin(), sanitizer.end());
        program = startDisctrail(std::nullopt, environment, -1, false, compositor->user(), copy);
    }

    // The program's outcome where it has ended, for failure messages; and the end of its
    // standard error.
    std::string programState() {
        std::string state = "is still running";
        if (program.pid > 0) {
            const ExitResult end = waitForExit(program.pid, 0ms);
            if (end.finished) {
                state = end.outcome();
                program.pid = -1;
            }
        } else {
            state = "had ended";
        }
        return "the program " + state + "; its standard error:\n" + readFile(program.stderrPath) +
               "the compositor's log ends:\n" + compositor->logTail();
    }

    // Looks at the output until it shows the picture as the row expects, and the same
    // extent in several looks while the picture changes.
    Look waitForThePicture() {
        const Row& row = GetParam();
        Look last;
        Rect steadyBounds{0, 0, 0, 0};
        int steady = 0;
        bool ended = false;
        const std::optional<double> seen = pollUntil(
            [&] {
                Look now = lookAt(compositor->capture(), row);
                const bool changed = now.output.pixels != last.output.pixels;
                if (!changed) {
                    return false;
                }
                steady = now.faults.empty() && now.bounds == steadyBounds ? steady + 1 : (now.faults.empty() ? 1 : 0);
                steadyBounds = now.bounds;
                last = std::move(now);
                ended = waitForExit(program.pid, 0ms).finished;
                return steady >= kSteadyLooks || ended;
            },
            kPictureLimit);
        if (!seen || ended) {
            ADD_FAILURE() << "the output did not show the picture as it must within " << kPictureLimit.count()
                          << " ms; last seen: " << (last.faults.empty() ? "right, but " : last.faults)
                          << last.colours << " colours; " << programState();
        }
        return last;
    }

    // Fails unless the program is connected to the server of the row's path, and to no
    // server of the other.
    void expectConnectedAsThePathSays() {
        const std::vector<std::string> servers = serversConnectedTo(program.pid);
        const std::string wayland = compositor->waylandAddress();
        const std::string x = compositor->xwaylandAddress();
        const bool toWayland = std::find(servers.begin(), servers.end(), wayland) != servers.end();
        const bool toX = std::any_of(servers.begin(), servers.end(),
                                     [&](const std::string& server) { return server == x || server == "@" + x; });
        std::string all;
        for (const std::string& server : servers) {
            all += " " + server;
        }
        if (GetParam().path == Path::Native) {
            EXPECT_TRUE(toWayland && !toX) << "natively, the program should be a client of " << wayland
                                           << " and of no X server; it is connected to:" << all;
        } else {
            EXPECT_TRUE(toX && !toWayland) << "through Xwayland, the program should be a client of " << x
                                           << " alone; it is connected to:" << all;
        }
    }

    // Fails unless the output's picture changes `changes` times and the program runs on.
    void expectRunsOn(const std::string& after, int changes = 8) {
        Screenshot last = compositor->capture();
        int seen = 0;
        const std::optional<double> changed = pollUntil(
            [&] {
                Screenshot now = compositor->capture();
                if (now.width > 0 && now.pixels != last.pixels) {
                    ++seen;
                }
                last = std::move(now);
                return seen >= changes || waitForExit(program.pid, 0ms).finished;
            },
            kEndLimit);
        EXPECT_TRUE(changed && seen >= changes) << "after " << after << " the picture changed " << seen << " times; "
                                                << programState();
    }

    void keepIfFailed(const Screenshot& output, int run) const {
        if (HasFailure() && output.width > 0) {
            const std::string path =
                std::filesystem::absolute(std::string("compositor-") + GetParam().name + "-" + std::to_string(run) + ".ppm")
                    .string();
            writePpm(output, path);
            std::cerr << "the output kept in " << path << "\n";
        }
    }

    std::unique_ptr<Compositor> compositor;
    RunningProgram program;
};

TEST_P(CompositorTest, ShowsThePictureWholeAndCrispAndEndsOnALetter) {
    const Row& row = GetParam();
    ASSERT_NO_FATAL_FAILURE(startCompositor());
    for (int run = 1; run <= row.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(row.runs));
        const auto started = std::chrono::steady_clock::now();
        startProgram();
        const Look look = waitForThePicture();
        const double secondsToPicture =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        keepIfFailed(look.output, run);
        if (HasFailure()) {
            return;
        }
        expectConnectedAsThePathSays();

        compositor->press(SessionKey::ShiftAlone);
        expectRunsOn("Shift alone");
        compositor->press(SessionKey::Letter);
        const ExitResult result = waitForExit(program.pid, kEndLimit);
        if (!result.finished) {
            ADD_FAILURE() << "the program was still running " << kEndLimit.count() << " ms after a letter; "
                          << programState();
            return;
        }
        const pid_t ended = program.pid;
        program.pid = -1;
        EXPECT_TRUE(result.exited && result.status == 0) << "after a letter the program " << result.outcome();
        EXPECT_EQ(readFile(program.stderrPath), "");
        std::vector<pid_t> left;
        const std::optional<double> gone = pollUntil(
            [&] {
                left = processesOfRun(program.marker);
                return left.empty();
            },
            kEndLimit);
        std::string which;
        for (pid_t pid : left) {
            which += " " + std::to_string(pid) + " (" + executableOf(pid) + ")";
        }
        EXPECT_TRUE(gone) << left.size() << " processes of the run, PID " << ended << ", left "
                          << kEndLimit.count() << " ms after its end:" << which;

        std::cout << "[ measured ] " << row.name << " run " << run << ": the picture as it must be "
                  << secondsToPicture << " s after the start, "
                  << describe(look.bounds) << ", " << look.colours << " colours; ended "
                  << result.describe() << " after the letter" << std::endl;
        if (HasFailure()) {
            return;
        }
    }
}

constexpr OutputSetup at(double scale) { return {1920, 1080, scale}; }

constexpr const char* kNoFractionalProtocol =
    "sway 1.7 offers no wp_fractional_scale_v1: a client cannot learn of the 1.5 and draws at 1 or 2, which sway "
    "scales by 1.5 or 0.75, filtered";
constexpr const char* kXwaylandLogical =
    "Xwayland 22.1 gives X clients the compositor's logical pixels: the picture fills the X screen by a whole "
    "factor, and the compositor scales it up";

const Row kRows[] = {
    {"WestonAt1Native", CompositorKind::Weston, at(1), Path::Native, crispBy(2)},
    {"WestonAt2Native", CompositorKind::Weston, at(2), Path::Native, crispBy(2)},
    {"WestonAt1Xwayland", CompositorKind::Weston, at(1), Path::Xwayland, crispBy(2)},
    // 960x540 for X clients: x1, scaled by 2 and filtered.
    {"WestonAt2Xwayland", CompositorKind::Weston, at(2), Path::Xwayland, mayBlur(960, 960, kXwaylandLogical)},

    {"SwayAt1Native", CompositorKind::Sway, at(1), Path::Native, crispBy(2)},
    {"SwayAt1_5Native", CompositorKind::Sway, at(1.5), Path::Native, mayBlur(720, 1080, kNoFractionalProtocol)},
    {"SwayAt2Native", CompositorKind::Sway, at(2), Path::Native, crispBy(2)},
    {"SwayAt2On2560x1600Native", CompositorKind::Sway, {2560, 1600, 2}, Path::Native, crispBy(3)},
    {"SwayAt1Xwayland", CompositorKind::Sway, at(1), Path::Xwayland, crispBy(2)},
    // 1280x720 for X clients: x1, scaled by 1.5 and filtered.
    {"SwayAt1_5Xwayland", CompositorKind::Sway, at(1.5), Path::Xwayland, mayBlur(720, 720, kXwaylandLogical)},
    // sway scales by a whole factor without filtering: x1 on the X screen's 960x540 is an
    // exact x2 on the output.
    {"SwayAt2Xwayland", CompositorKind::Sway, at(2), Path::Xwayland, crispBy(2)},
    // The same on 1280x800 for X clients: x2 where x3 fits natively.
    {"SwayAt2On2560x1600Xwayland", CompositorKind::Sway, {2560, 1600, 2}, Path::Xwayland, crispBy(2)},

    {"KWinAt1Native", CompositorKind::KWin, at(1), Path::Native, crispBy(2)},
    {"KWinAt1_5Native", CompositorKind::KWin, at(1.5), Path::Native, crispBy(2)},
    {"KWinAt2Native", CompositorKind::KWin, at(2), Path::Native, crispBy(2)},
    {"KWinAt1Xwayland", CompositorKind::KWin, at(1), Path::Xwayland, crispBy(2)},
    // Unless the user sets "X11 apps scale themselves", 1280x720 and 960x540 for X clients.
    {"KWinAt1_5Xwayland", CompositorKind::KWin, at(1.5), Path::Xwayland, mayBlur(720, 720, kXwaylandLogical)},
    {"KWinAt2Xwayland", CompositorKind::KWin, at(2), Path::Xwayland, mayBlur(960, 960, kXwaylandLogical)},

    {"MutterAt1Native", CompositorKind::Mutter, at(1), Path::Native, crispBy(2)},
    {"MutterAt2Native", CompositorKind::Mutter, at(2), Path::Native, crispBy(2)},
    // Through Xwayland mutter stretched the emulated 640x480 over the whole output in some
    // runs and not others: many runs.
    {"MutterAt1Xwayland", CompositorKind::Mutter, at(1), Path::Xwayland, crispBy(2), 8},
    // Without its experimental fractional scaling, mutter gives X clients device pixels.
    {"MutterAt2Xwayland", CompositorKind::Mutter, at(2), Path::Xwayland, crispBy(2)},
};

INSTANTIATE_TEST_SUITE_P(Desktops, CompositorTest, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
