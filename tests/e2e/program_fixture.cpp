/*
 * Implements the fixture the end-to-end tests share: it starts the program with a display-free
 * environment plus each test's entries, waits until its window shows the animation, and checks how
 * and when it ends. A test first brings up a display with startOnXvfb, startOnXwayland or
 * startOnWayland, which fill server, host, display, window and secondsToWindow; the wait and
 * expect methods then read those members. Each method that sees the process finished sets
 * program.pid to -1, so later checks report an ended program instead of waiting on it, and
 * TearDown stops the program before the servers it draws on.
 */
#include "program_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include <unistd.h>

// Read once per process: a non-empty DISCTRAIL_PROGRAM wins, and an empty one counts as unset and
// falls back to the built-in path.
const std::string& programPath() {
    static const std::string path = [] {
        const char* named = std::getenv("DISCTRAIL_PROGRAM");
        return std::string(named != nullptr && *named != 0 ? named : DISCTRAIL_PATH);
    }();
    return path;
}

RunningProgram startDisctrail(const std::optional<std::string>& displayName,
                              const std::vector<std::string>& extraEnvironment, int inheritedFd,
                              bool standardStreamsClosed, const std::optional<RunAs>& runAs,
                              const std::string& executable) {
    // runs counts every start in this process, so each run gets its own DISCTRAIL_TEST_RUN marker,
    // which expectNothingLeftBehind later hands to processesOfRun.
    static int runs = 0;
    Launch launch;
    launch.arguments = {executable};
    launch.environment = environmentWithoutDisplay();
    if (displayName) {
        launch.environment.push_back("DISPLAY=" + *displayName);
    }
    for (const std::string& entry : extraEnvironment) {
        // An extra entry replaces any earlier one of the same name: name keeps the text up to and
        // including '=', so "DISPLAY=" overrides the DISPLAY built from displayName and leaves it
        // present but empty, while XDG_RUNTIME_DIR= would not touch an XDG_RUNTIME_DIRS entry.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(launch.environment, [&](const std::string& kept) { return kept.starts_with(name); });
        launch.environment.push_back(entry);
    }
    const std::string marker = "DISCTRAIL_TEST_RUN=" + runMark(++runs);
    launch.environment.push_back(marker);
    launch.stdoutPath = makeTemporaryFile("disctrail-stdout");
    launch.stderrPath = makeTemporaryFile("disctrail-stderr");
    launch.inheritedFd = inheritedFd;
    launch.standardStreamsClosed = standardStreamsClosed;
    // As a shell starts a job: signals to the run's group reach the run and whatever stays
    // in its group, and never the test.
    launch.ownProcessGroup = true;
    launch.runAs = runAs;

    RunningProgram program;
    // The paths are copied into the result so programErrors and discardRun can find the files
    // after launch is gone.
    program.stdoutPath = launch.stdoutPath;
    program.stderrPath = launch.stderrPath;
    program.marker = marker;
    program.pid = startProcess(launch);
    return program;
}

namespace {

// A sanitizer's options as the tests run with, and more.
std::string optionsWith(const char* variable, const std::string& options) {
    // Options already set in the test's environment are kept, the new ones appended after a colon:
    // ASAN_OPTIONS=abort_on_error=1 with detect_leaks=0 gives
    // ASAN_OPTIONS=abort_on_error=1:detect_leaks=0; an unset or empty variable gives the new
    // options alone.
    const char* current = std::getenv(variable);
    return std::string(variable) + "=" +
           (current != nullptr && *current != 0 ? std::string(current) + ":" : std::string()) + options;
}

} // namespace

std::vector<std::string> sanitizerEnvironment(const SanitizerNeeds& needs) {
    // These turn off the sanitizer's own handlers for the three signals, leaving them to their
    // default action.
    const std::string kernelsOwn = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
    std::string address;
    // Options join in this fixed order: noLeakReport with kernelSignals gives
    // detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0. With no need set, the list
    // comes back empty, and the thread sanitizer gets only the signal options.
    for (const auto& [needed, option] : {std::pair{needs.preload, "verify_asan_link_order=0"},
                                         std::pair{needs.noLeakReport, "detect_leaks=0"},
                                         std::pair{needs.kernelSignals, kernelsOwn.c_str()}}) {
        if (needed) {
            address += (address.empty() ? "" : ":") + std::string(option);
        }
    }
    std::vector<std::string> entries;
    if (!address.empty()) {
        entries.push_back(optionsWith("ASAN_OPTIONS", address));
    }
    if (needs.kernelSignals) {
        entries.push_back(optionsWith("TSAN_OPTIONS", kernelsOwn));
    }
    return entries;
}

// Any value but Openbox reads as "Bare".
std::string describe(Desktop desktop) { return desktop == Desktop::Openbox ? "Openbox" : "Bare"; }

void PrintTo(Desktop desktop, std::ostream* out) { *out << describe(desktop); }

// A run already marked ended (pid -1) is not killed again, and failed removals are ignored, so
// calling this again only repeats the removals; both paths are set together, so stdoutPath alone
// decides.
void discardRun(RunningProgram& program) {
    if (program.pid > 0) {
        killAndReap(program.pid);
        program.pid = -1;
    }
    std::error_code ignored;
    if (!program.stdoutPath.empty()) {
        std::filesystem::remove(program.stdoutPath, ignored);
        std::filesystem::remove(program.stderrPath, ignored);
    }
}

// The program goes first, while the servers it draws on still stand; the connections close before
// the servers they lead to.
void DisctrailTest::TearDown() {
    discardRun(program);
    display.reset();
    host.reset();
    stopWindowManager(windowManager);
    stopWeston(weston);
    stopXServer(server);
}

// Openbox starts on the new server before the program, so the window manager is up before the
// program's window is.
void DisctrailTest::startOnXvfb(int width, int height, Desktop desktop) {
    server = startXvfb(width, height);
    if (desktop == Desktop::Openbox) {
        windowManager = startOpenbox(server);
    }
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
}

// The host Xvfb is 256 pixels wider and taller than weston's output, leaving room around it; host
// is the connection to that outer server, through which weston's output is read back.
void DisctrailTest::startNestedWeston(bool xwayland) {
    server = startXvfb(kWestonOutput.width + 256, kWestonOutput.height + 256);
    weston = startWeston(server, xwayland);
    host = connectTo(server.displayName());
    ASSERT_TRUE(host) << "cannot connect to " << server.displayName();
}

void DisctrailTest::startOnXwayland() {
    ASSERT_NO_FATAL_FAILURE(startNestedWeston(true));
    // programDisplay points both the program and the fixture's own connection at Xwayland instead
    // of the host.
    programDisplay = weston.xwaylandDisplay;
    ASSERT_NO_FATAL_FAILURE(startProgramAndWaitForWindow());
}

// display connects to the host, not to weston, and the program gets no DISPLAY, only the Wayland
// variables; the window is taken to be all of weston's output, since the program has no X window
// there to find. programEnvironment comes first, so the later entries replace any of the same
// name.
void DisctrailTest::startOnWayland() {
    ASSERT_NO_FATAL_FAILURE(startNestedWeston(false));
    display = connectTo(server.displayName());
    // SDL draws through GL on Wayland.
    std::vector<std::string> environment = programEnvironment;
    environment.insert(environment.end(), {"WAYLAND_DISPLAY=" + weston.socketName,
                                           "XDG_RUNTIME_DIR=" + weston.runtimeDirectory});
    const std::vector<std::string> sanitizer = sanitizerEnvironment({.noLeakReport = true});
    environment.insert(environment.end(), sanitizer.begin(), sanitizer.end());
    program = startDisctrail(std::nullopt, environment);
    const ProgramWindow output{0, kWestonOutput.left, kWestonOutput.top, kWestonOutput.width, kWestonOutput.height,
                               true, "weston", 0};
    const std::optional<double> shown = pollUntil([&] { return showsPicture(output); }, kWindowLimit);
    if (!shown) {
        // A zero limit only looks at whether the program has already ended.
        const ExitResult state = waitForExit(program.pid, 0ms);
        FAIL() << "no picture on weston's output within " << kWindowLimit.count() << " ms; the program "
               << (state.finished ? state.outcome() : std::string("is still running")) << "; its standard error:\n"
               << programErrors();
    }
    window = output;
    secondsToWindow = *shown;
}

void DisctrailTest::startProgramAndWaitForWindow() {
    // An empty programDisplay means the program runs on the Xvfb itself.
    const std::string programOn = programDisplay.empty() ? server.displayName() : programDisplay;
    display = connectTo(programOn);
    ASSERT_TRUE(display) << "cannot connect to " << programOn;
    // Wallpaper is painted only where there is no weston, so a test can count where full screen
    // has not yet covered it.
    if (!host) {
        paintWallpaper(display.get());
    }
    program = startDisctrail(programOn, programEnvironment);
    ASSERT_NO_FATAL_FAILURE(waitForWindow([](const ProgramWindow&) { return true; }, "shown"));
}

void DisctrailTest::waitForWindow(const std::function<bool(const ProgramWindow&)>& accept,
                                  const std::string& what, std::chrono::milliseconds limit) {
    ASSERT_GT(program.pid, 0) << "the program had already ended";
    // Ready when a person would start typing: the window is up and the animation shows.
    const WindowWait wait = waitForProgramWindow(display.get(), program.pid, limit, [&](const ProgramWindow& found) {
        // A candidate must be mapped, pass the caller's test and already show the animation; a
        // window that is up but not yet painted keeps the wait going.
        return found.viewable && accept(found) && showsPicture(found);
    });
    if (!wait.accepted) {
        const ExitResult state = waitForExit(program.pid, 0ms);
        const pid_t pid = program.pid;
        // A finished program is marked ended so TearDown and later calls do not act on its pid;
        // the pid is kept apart for the message.
        if (state.finished) {
            program.pid = -1;
        }
        std::string seen = "no viewable window of the program";
        if (wait.window) {
            seen = "window '" + wait.window->title + "' " + std::to_string(wait.window->width) + "x" +
                   std::to_string(wait.window->height) + " at (" + std::to_string(wait.window->x) + "," +
                   std::to_string(wait.window->y) + ")";
            // Under weston the drawing is judged from the host, not from this connection, so no
            // drawing is described.
            if (!host) {
                seen += ", showing " + describeDrawing(display.get(), *wait.window);
            }
        }
        // A program that runs on without showing its picture is the fault to know most
        // about: where each of its threads waits.
        FAIL() << "the program's window was not " << what << ", with the animation on it, within "
               << limit.count() << " ms; saw " << seen << "; the program, PID " << pid << ", "
               << (state.finished ? "had " + state.outcome() : "is still running") << "; windows on the screen:\n"
               << describeWindows(display.get())
               << (state.finished ? "" : "its threads (where each sleeps, in which system call):\n" + describeThreads(pid))
               << "its standard error:\n"
               << programErrors();
    }
    // wait.window is set whenever wait.accepted holds.
    window = *wait.window;
    secondsToWindow = wait.seconds;
    // Weston gives the focus as it sees fit, and takes back any given behind its back.
    if (!host) {
        focusWindow(display.get(), window);
    }
}

// However it goes, program.pid ends at -1: a program still running at the limit is killed and
// reaped, and the failure is added without stopping the test. A second call adds a failure and
// returns a default ExitResult.
ExitResult DisctrailTest::waitForProgramExit(std::chrono::milliseconds limit) {
    if (program.pid <= 0) {
        ADD_FAILURE() << "the program had already ended";
        return {};
    }
    const ExitResult result = waitForExit(program.pid, limit);
    if (!result.finished) {
        killAndReap(program.pid);
        ADD_FAILURE() << "the program was still running " << limit.count()
                      << " ms later, and was killed; its standard error:\n"
                      << programErrors();
    }
    program.pid = -1;
    return result;
}

// The zero-limit wait only looks; an ended program is marked so, and the failure names its
// outcome.
void DisctrailTest::expectStillRunning(const std::string& after) {
    if (program.pid <= 0) {
        ADD_FAILURE() << "the program had already ended before " << after;
        return;
    }
    const ExitResult state = waitForExit(program.pid, 0ms);
    if (state.finished) {
        program.pid = -1;
        ADD_FAILURE() << "the program ended after " << after << ": it " << state.outcome()
                      << "; its standard error:\n"
                      << programErrors();
    }
}

// Under weston the picture is read from the host at weston's output; otherwise only the part of
// the window on the screen is read: a 640x480 window at (-10, 700) on a 1024x768 screen gives the
// rectangle (0, 700, 630, 68). A window wholly off the screen, or none at all, gives an empty
// Screenshot.
Screenshot DisctrailTest::lookAtPicture() {
    if (host) {
        return takeScreenshotOf(host.get(), kWestonOutput);
    }
    const std::optional<ProgramWindow> found = findProgramWindow(display.get(), program.pid);
    if (!found) {
        return {};
    }
    const Size screen = screenSize(display.get());
    const int left = std::max(found->x, 0);
    const int top = std::max(found->y, 0);
    const int right = std::min(found->x + found->width, screen.width);
    const int bottom = std::min(found->y + found->height, screen.height);
    if (right <= left || bottom <= top) {
        return {};
    }
    return takeScreenshotOf(display.get(), {left, top, right - left, bottom - top});
}

// around counts every pixel outside the window, taking the screen as 1024x768: a 640x480 window
// leaves 786432 - 307200 = 479232, of which at least 383385 (eight tenths, by integer division)
// must be wallpaper, with at least 1000 non-black pixels in a separate screenshot of the window.
DisctrailTest::SeenAsWindow DisctrailTest::expectShownAsWindow(const Rect& area) {
    const long around = 1024L * 768 - static_cast<long>(area.width) * area.height;
    SeenAsWindow seen;
    const std::optional<double> shown = pollUntil(
        [&] {
            seen.screen = takeScreenshot(display.get());
            seen.wallpaper = countOutside(seen.screen, area, kWallpaper);
            seen.inside = countPixels(takeScreenshotOf(display.get(), area), {0, 0, area.width, area.height});
            return seen.wallpaper >= around * 8 / 10 && seen.inside.nonBlackInside >= 1000;
        },
        kEndLimit);
    EXPECT_TRUE(shown) << seen.wallpaper << " pixels of wallpaper among the " << around << " around the window at "
                       << describe(area) << " (fewer: it is no window but full screen), and "
                       << seen.inside.nonBlackInside << " non-black pixels in it";
    return seen;
}

// Counts screenshots that differ from the one before; an empty one, taken while no window shows,
// is never counted but still becomes the one compared next.
void DisctrailTest::expectRunsOn(const std::string& after, int changes) {
    Screenshot last = lookAtPicture();
    int seen = 0;
    const std::optional<double> changed = pollUntil(
        [&] {
            Screenshot now = lookAtPicture();
            if (now.width > 0 && now.pixels != last.pixels) {
                ++seen;
            }
            last = std::move(now);
            return seen >= changes;
        },
        kEndLimit);
    // On failure the program is marked ended if it has, so the message tells whether it still
    // runs.
    if (!changed) {
        std::string state = "had already ended";
        if (program.pid > 0) {
            const ExitResult end = waitForExit(program.pid, 0ms);
            state = end.finished ? end.outcome() : "is still running";
            program.pid = end.finished ? -1 : program.pid;
        }
        ADD_FAILURE() << "after " << after << " the picture changed " << seen << " times in " << kEndLimit.count()
                      << " ms, not " << changes << "; the program " << state << "; its standard error:\n"
                      << programErrors();
        return;
    }
    expectStillRunning(after);
}

// Three checks, each polled up to kEndLimit: no process carries the run's marker, no window of
// endedPid stays on the server, and, where a client count was taken before the start, the server's
// count is back to it. Without a display connection only the first is made.
void DisctrailTest::expectNothingLeftBehind(pid_t endedPid, const std::optional<int>& clientsBefore) {
    std::vector<pid_t> left;
    const std::optional<double> processesGone = pollUntil(
        [&] {
            left = processesOfRun(program.marker);
            return left.empty();
        },
        kEndLimit);
    std::string pids;
    for (pid_t pid : left) {
        pids += " " + std::to_string(pid) + " (" + executableOf(pid) + ", state " + std::string(1, processState(pid)) + ")";
    }
    EXPECT_TRUE(processesGone) << "processes of the run still running " << kEndLimit.count()
                               << " ms after its end:" << pids;
    if (!display) {
        return;
    }
    const std::optional<double> windowsGone =
        pollUntil([&] { return windowsOf(display.get(), endedPid).empty(); }, kEndLimit);
    EXPECT_TRUE(windowsGone) << "the program's windows are still on the server " << kEndLimit.count()
                             << " ms after its end:\n"
                             << describeWindows(display.get());
    if (clientsBefore) {
        std::optional<int> clients;
        const std::optional<double> clientsGone = pollUntil(
            [&] {
                clients = countClients(display.get());
                return clients == clientsBefore;
            },
            kEndLimit);
        EXPECT_TRUE(clientsGone) << "the server has " << (clients ? std::to_string(*clients) : "?")
                                 << " clients " << kEndLimit.count() << " ms after the program's end, "
                                 << *clientsBefore << " before it started";
    }
}

bool DisctrailTest::showsPicture(const ProgramWindow& shown) {
    if (!host) {
        return showsDrawing(display.get(), shown);
    }
    // Under weston what shows is on its output, read back from the host, where X and
    // weston's output share their coordinates. A window is shown when something is drawn
    // on it; full screen, when it also covers weston's panel and background.
    const Rect area{kWestonOutput.left + shown.x, kWestonOutput.top + shown.y, shown.width, shown.height};
    // Smaller than weston's output along either axis counts as a window, shown once any pixel of
    // it on the host is non-black; a window at (10, 20) is read at weston's output corner plus
    // (10, 20).
    if (shown.width < kWestonOutput.width || shown.height < kWestonOutput.height) {
        const Screenshot picture = takeScreenshotOf(host.get(), area);
        return std::any_of(picture.pixels.begin(), picture.pixels.end(), [](const Rgb& pixel) { return !pixel.isBlack(); });
    }
    return westonShowsFullScreenPicture(host.get());
}

std::string DisctrailTest::programErrors() const { return readFile(program.stderrPath); }

void DisctrailTest::note(const std::string& text) const {
    std::cout << "[ measured ] " << text << std::endl;
}

// Only a test that has already failed keeps its screenshot, as stem.ppm in the working directory,
// with the absolute path printed on standard error.
void DisctrailTest::keepScreenshotIfFailed(const Screenshot& picture, const std::string& stem) const {
    if (HasFailure()) {
        const std::string path = std::filesystem::absolute(stem + ".ppm").string();
        writePpm(picture, path);
        std::cerr << "screenshot kept in " << path << "\n";
    }
}
