/*
 * Starts one compositor session for end-to-end tests, lets the tests screenshot its output and
 * type keys into it, and tears it down again. Sway runs headless on its own; weston, KWin and
 * mutter run nested in an Xvfb host. The constructor enters the private session, exports a per-run
 * marker that every child inherits, then starts the compositor; if starting throws, everything
 * started so far is stopped before rethrowing. Each child's environment comes from
 * sessionEnvironment, so the directories, Wayland socket, X display and authority file it reads
 * must be filled in before the processes that need them start. capture and press use grim and
 * wtype inside the session for sway, and Xlib on the host display and the window found by
 * waitForNestedWindow otherwise.
 */
#include "compositors.h"

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "private_session.h"

namespace {

using namespace std::chrono_literals;

// Generous: a compositor starts several processes of its own, Xwayland among them, on
// software rendering, on a machine that may be busy.
constexpr std::chrono::milliseconds kStartLimit = 60000ms;
// How long a tool of the session (grim, wtype) has to do its one thing.
constexpr std::chrono::milliseconds kToolLimit = 20000ms;
// The colour sway's desktop is given, as weston's is (weston.h).
constexpr Rgb kSwayBackground = kWestonBackground;
// Name of sway's headless output, used both in its config and as grim's output.
constexpr const char* kSwayOutput = "HEADLESS-1";
// Environment variable whose value marks every process of this run, so stopEverything can find
// leftovers by it.
constexpr const char* kMarkerName = "DISCTRAIL_TEST_SESSION";

// Default stream formatting prints no trailing zeros: 1.5 gives "1.5" and 2.0 gives "2", as the
// config and command lines take them.
std::string scaleText(double scale) {
    std::ostringstream text;
    text << scale;
    return text.str();
}

// The display whose socket is in /tmp/.X11-unix, other than `except`; empty when none.
std::string xDisplayOtherThan(const std::string& except) {
    // A missing or unreadable directory yields an empty iteration, so the result is then "". Which
    // socket is first depends on directory order.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp/.X11-unix", ignored)) {
        const std::string name = entry.path().filename().string();
        // Socket "X1" names display ":1", which is compared with `except` in that form.
        if (name.starts_with("X") && ":" + name.substr(1) != except) {
            return ":" + name.substr(1);
        }
    }
    return "";
}

// The name of the first socket "wayland-N" in `directory`; empty when none.
std::string waylandSocketIn(const std::string& directory) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        // Lock files such as "wayland-1.lock" share the prefix, and only a real socket means the
        // compositor is listening.
        if (name.starts_with("wayland-") && !name.ends_with(".lock") && entry.is_socket(ignored)) {
            return name;
        }
    }
    return "";
}

// The first file in `directory` whose name starts with `prefix`; empty when none.
std::string fileStartingWith(const std::string& directory, const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            return entry.path().string();
        }
    }
    return "";
}

} // namespace

std::string describe(CompositorKind kind) {
    switch (kind) {
    case CompositorKind::Weston:
        return "weston";
    case CompositorKind::Sway:
        return "sway";
    case CompositorKind::KWin:
        return "KWin";
    case CompositorKind::Mutter:
        return "mutter";
    }
    return "?";
}

// The order matters: the private session and its user must exist before any process is started,
// and the marker must be exported before the compositor so that everything it spawns carries it.
Compositor::Compositor(CompositorKind kind, const OutputSetup& output) : kind_(kind), output_(output) {
    enterPrivateSession();
    user_ = sessionUser();
    // Every process the session starts, and whatever those start in turn, inherits this.
    static int sessions = 0;
    const std::string value = runMark(++sessions);
    marker_ = std::string(kMarkerName) + "=" + value;
    setenv(kMarkerName, value.c_str(), 1);
    logPath_ = makeTemporaryFile("disctrail-compositor-log");
    try {
        if (kind == CompositorKind::Sway) {
            startSway();
        } else {
            startNested();
        }
    } catch (...) {
        stopEverything();
        throw;
    }
}

Compositor::~Compositor() { stopEverything(); }

// Builds the child's environment in layers: the base without a display, minus HOME, XDG_* and
// XAUTHORITY; then this session's values; then each extra entry, replacing any entry of the same
// name. The child runs as the session user.
pid_t Compositor::startInSession(const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment, const std::string& outputPath,
                                 bool ownProcessGroup) {
    Launch launch;
    launch.arguments = arguments;
    launch.environment = environmentWithoutDisplay();
    std::erase_if(launch.environment, [](const std::string& entry) {
        return entry.starts_with("HOME=") || entry.starts_with("XDG_") || entry.starts_with("XAUTHORITY=");
    });
    const std::vector<std::string> session = sessionEnvironment();
    launch.environment.insert(launch.environment.end(), session.begin(), session.end());
    for (const std::string& entry : extraEnvironment) {
        // The name keeps its '=', so "WLR_RENDERER=" cannot match a longer name sharing that
        // prefix.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(launch.environment, [&](const std::string& kept) { return kept.starts_with(name); });
        launch.environment.push_back(entry);
    }
    launch.stdoutPath = outputPath;
    launch.stderrPath = outputPath;
    launch.ownProcessGroup = ownProcessGroup;
    launch.runAs = user_;
    return startProcess(launch);
}

// Runs one tool to completion, killing it after kToolLimit. Its combined output is read and
// removed either way, and becomes the message when the tool hangs, is signalled or exits non-zero.
void Compositor::runInSession(const std::vector<std::string>& arguments) {
    const std::string output = makeTemporaryFile("disctrail-tool-output");
    const pid_t pid = startInSession(arguments, {}, output, false);
    const ExitResult result = waitForExit(pid, kToolLimit);
    if (!result.finished) {
        killAndReap(pid);
    }
    const std::string said = readFile(output);
    std::filesystem::remove(output);
    if (!result.finished || !result.exited || result.status != 0) {
        throw std::runtime_error(arguments[0] + " " + result.outcome() + ": " + said);
    }
}

// Display entries are added only once known, so a child started before the sockets are found gets
// no WAYLAND_DISPLAY or DISPLAY.
std::vector<std::string> Compositor::sessionEnvironment() const {
    std::vector<std::string> environment{"HOME=" + homeDirectory_, "XDG_RUNTIME_DIR=" + runtimeDirectory_,
                                         "XDG_CONFIG_HOME=" + homeDirectory_ + "/.config"};
    if (!waylandSocket_.empty()) {
        environment.push_back("WAYLAND_DISPLAY=" + waylandSocket_);
    }
    if (!xDisplay_.empty()) {
        environment.push_back("DISPLAY=" + xDisplay_);
    }
    if (!xauthority_.empty()) {
        environment.push_back("XAUTHORITY=" + xauthority_);
    }
    return environment;
}

std::string Compositor::xwaylandAddress() const {
    // Display ":1" becomes "/tmp/.X11-unix/X1"; no display gives "".
    return xDisplay_.empty() ? "" : "/tmp/.X11-unix/X" + xDisplay_.substr(1);
}

std::string Compositor::logTail() const {
    // Weston keeps a log of its own; the other compositors write to logPath_.
    return tailOfFile(kind_ == CompositorKind::Weston && !weston_.logPath.empty() ? weston_.logPath : logPath_, 30);
}

void Compositor::startSway() {
    runtimeDirectory_ = makeSessionDirectory("disctrail-runtime");
    homeDirectory_ = makeSessionDirectory("disctrail-home");
    // The output as a laptop's panel at that scale, a plain desktop around the programs.
    const std::string configPath = makeTemporaryFile("disctrail-sway-config");
    std::ofstream(configPath) << "output " << kSwayOutput << " resolution " << output_.width << "x" << output_.height
                              << " scale " << scaleText(output_.scale) << "\n"
                              << "output " << kSwayOutput << " background #406080 solid_color\n";
    // Sway runs as the session user, so the config must be readable beyond its owner.
    std::filesystem::permissions(configPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
    pid_ = startInSession({SWAY_PATH, "--config", configPath},
                          {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"}, logPath_,
                          true);
    // A zero wait only checks for exit. On exit pid_ is cleared so stopEverything does not
    // terminate a process already reaped.
    const auto started = [&] {
        if (waitForExit(pid_, 0ms).finished) {
            pid_ = -1;
            throw std::runtime_error("sway ended as it started; its log ends:\n" + logTail());
        }
        waylandSocket_ = waylandSocketIn(runtimeDirectory_);
        // Any X socket counts here, as no other X server is started for sway.
        xDisplay_ = xDisplayOtherThan("");
        return !waylandSocket_.empty() && !xDisplay_.empty();
    };
    if (!pollUntil(started, kStartLimit)) {
        throw std::runtime_error("sway took no clients within " + std::to_string(kStartLimit.count()) +
                                 " ms; its log ends:\n" + logTail());
    }
    // A keyboard plugged in for the whole session, as a person's is before they start a
    // program: a virtual keyboard that stays (wtype waiting an hour after it has made it).
    // Each key is then typed on a keyboard of its own that comes and goes, as wtype does.
    keyboardPid_ = startInSession({WTYPE_PATH, "-s", "3600000"}, {}, logPath_ + "-keyboard", false);
    // Sway puts its IPC socket in the runtime directory under this prefix, and swaymsg needs it
    // through SWAYSOCK.
    const std::string ipcSocket = fileStartingWith(runtimeDirectory_, "sway-ipc.");
    const auto keyboardPlugged = [&] {
        const std::string answer = makeTemporaryFile("disctrail-seats");
        const pid_t pid = startInSession({SWAYMSG_PATH, "--raw", "--type", "get_seats"}, {"SWAYSOCK=" + ipcSocket},
                                         answer, false);
        waitForExit(pid, kToolLimit);
        const std::string seats = readFile(answer);
        std::filesystem::remove(answer);
        // Only the first "capabilities" value in the answer is read; 15 is the length of
        // "\"capabilities\":". A value of 3, pointer and keyboard, has bit 2 set and passes.
        const std::size_t at = seats.find("\"capabilities\":");
        return at != std::string::npos && (std::atoi(seats.c_str() + at + 15) & 2) != 0;  // WL_SEAT_CAPABILITY_KEYBOARD
    };
    if (!pollUntil(keyboardPlugged, kStartLimit)) {
        throw std::runtime_error("sway's seat never had the virtual keyboard; its log ends:\n" + logTail());
    }
    // Ready when the capture has the configured size and both opposite corners show the
    // background. A failed capture is empty, so its width differs and the check simply fails.
    const auto desktopDrawn = [&] {
        const Screenshot output = capture();
        return output.width == output_.width && output.height == output_.height && output.at(0, 0) == kSwayBackground &&
               output.at(output.width - 1, output.height - 1) == kSwayBackground;
    };
    if (!pollUntil(desktopDrawn, kStartLimit)) {
        throw std::runtime_error("sway's output never showed its desktop; its log ends:\n" + logTail());
    }
}

void Compositor::startNested() {
    // The host is 64 pixels larger each way so the pointer can be parked beside the output, at
    // width+32 and height+32.
    host_ = startXvfb(output_.width + 64, output_.height + 64);
    hostDisplay_ = connectTo(host_.displayName());
    if (!hostDisplay_) {
        throw std::runtime_error("cannot connect to " + host_.displayName());
    }
    if (kind_ == CompositorKind::Weston) {
        // Weston takes a whole scale, so 1.5 is truncated to 1.
        const int scale = static_cast<int>(output_.scale);
        weston_ = startWeston(host_, true, output_.width, output_.height, scale, user_);
        runtimeDirectory_ = weston_.runtimeDirectory;
        homeDirectory_ = makeSessionDirectory("disctrail-home");
        waylandSocket_ = weston_.socketName;
        xDisplay_ = weston_.xwaylandDisplay;
        waitForNestedWindow();
        return;
    }
    runtimeDirectory_ = makeSessionDirectory("disctrail-runtime");
    homeDirectory_ = makeSessionDirectory("disctrail-home");
    const std::string socket = "disctrail-wayland";
    std::vector<std::string> arguments{DBUS_RUN_SESSION_PATH, "--"};
    std::vector<std::string> environment{"DISPLAY=" + host_.displayName()};
    if (kind_ == CompositorKind::KWin) {
        // The copy carries none of the original's file capability, which a container refuses.
        static const std::string kwin = sessionCopyOf(KWIN_WAYLAND_PATH);
        // KWin takes its size in logical pixels: 2560 at scale 1.5 is 1706.67, rounded to 1707.
        const auto logical = [&](int size) { return std::to_string(static_cast<int>(std::lround(size / output_.scale))); };
        arguments.insert(arguments.end(), {kwin, "--x11-display", host_.displayName(), "--width", logical(output_.width),
                                           "--height", logical(output_.height), "--scale", scaleText(output_.scale),
                                           "--socket", socket, "--xwayland"});
    } else {
        // Mutter's nested back end shows one monitor of this mode at this scale.
        arguments.insert(arguments.end(), {MUTTER_PATH, "--nested", "--wayland", "--wayland-display", socket});
        environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + std::to_string(output_.width) + "x" +
                              std::to_string(output_.height));
        environment.push_back("MUTTER_DEBUG_DUMMY_MONITOR_SCALES=" + scaleText(output_.scale));
    }
    // Started in its own process group, as sway is.
    pid_ = startInSession(arguments, environment, logPath_, true);
    const auto started = [&] {
        if (waitForExit(pid_, 0ms).finished) {
            pid_ = -1;
            throw std::runtime_error(describe(kind_) + " ended as it started; its log ends:\n" + logTail());
        }
        // The Wayland socket appearing in the runtime directory is the first sign the compositor
        // is up.
        if (!std::filesystem::exists(runtimeDirectory_ + "/" + socket)) {
            return false;
        }
        if (kind_ == CompositorKind::Mutter) {
            // Mutter names its Xwayland's display in its log, and gives it an authority file.
            const std::string log = readFile(logPath_);
            const std::string said = "Using public X11 display ";
            const std::size_t at = log.find(said);
            // Both the log line and the authority file must be there before the display counts as
            // found, since X clients need both.
            xauthority_ = fileStartingWith(runtimeDirectory_, ".mutter-Xwaylandauth.");
            if (at == std::string::npos || xauthority_.empty()) {
                return false;
            }
            const std::size_t start = at + said.size();
            // Takes the text after the phrase up to the next comma or newline.
            xDisplay_ = log.substr(start, log.find_first_of(",\n", start) - start);
        } else {
            // The host's own socket sits in the same directory and must not be mistaken for
            // Xwayland's.
            xDisplay_ = xDisplayOtherThan(host_.displayName());
        }
        return !xDisplay_.empty();
    };
    if (!pollUntil(started, kStartLimit)) {
        throw std::runtime_error(describe(kind_) + " took no clients within " + std::to_string(kStartLimit.count()) +
                                 " ms; its log ends:\n" + logTail());
    }
    // Set only after startup succeeded, so earlier children got no WAYLAND_DISPLAY.
    waylandSocket_ = socket;
    waitForNestedWindow();
}

void Compositor::waitForNestedWindow() {
    // Each poll clears outputWindow_ and scans the host root's children for a viewable window of
    // exactly the output's size; when several match, the last one wins.
    const auto found = [&] {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        outputWindow_ = 0;
        if (XQueryTree(hostDisplay_.get(), DefaultRootWindow(hostDisplay_.get()), &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(hostDisplay_.get(), children[i], &attributes) &&
                    attributes.map_state == IsViewable && attributes.width == output_.width &&
                    attributes.height == output_.height) {
                    outputWindow_ = children[i];
                }
            }
            XFree(children);
        }
        return outputWindow_ != 0;
    };
    if (!pollUntil(found, kStartLimit)) {
        throw std::runtime_error(describe(kind_) + " showed no " + std::to_string(output_.width) + "x" +
                                 std::to_string(output_.height) + " output on " + host_.displayName() + ":\n" +
                                 describeWindows(hostDisplay_.get()) + "its log ends:\n" + logTail());
    }
    // The host's pointer beside the output, where no compositor sees it. Mutter, though,
    // draws its own pointer at the output's corner until the host's enters its window: there
    // the pointer comes onto the output's centre, where a full-screen program's window has
    // it. (Weston, whose pointer was brought in so, lost a key typed later in 2 of 8 runs
    // beside another row.)
    movePointerTo(hostDisplay_.get(), output_.width + 32, output_.height + 32);
    if (kind_ == CompositorKind::Mutter) {
        movePointerTo(hostDisplay_.get(), output_.width / 2, output_.height / 2);
    }
}

Screenshot Compositor::capture() {
    // Nested: the output window's origin is translated to root coordinates and that rectangle is
    // grabbed from the host. Any failure gives an empty Screenshot.
    if (kind_ != CompositorKind::Sway) {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0;
        int y = 0;
        if (!XGetWindowAttributes(hostDisplay_.get(), outputWindow_, &attributes) ||
            !XTranslateCoordinates(hostDisplay_.get(), outputWindow_, DefaultRootWindow(hostDisplay_.get()), 0, 0, &x,
                                   &y, &child)) {
            return {};
        }
        return takeScreenshotOf(hostDisplay_.get(), {x, y, output_.width, output_.height});
    }
    // Grim writes into the session's runtime directory; a failed run gives an empty Screenshot,
    // which callers polling for a picture treat as not ready yet.
    const std::string path = runtimeDirectory_ + "/output.ppm";
    try {
        runInSession({GRIM_PATH, "-t", "ppm", "-o", kSwayOutput, path});
    } catch (const std::exception&) {
        return {};
    }
    Screenshot output = readPpm(path);
    std::filesystem::remove(path);
    return output;
}

void Compositor::press(SessionKey key) {
    if (kind_ == CompositorKind::Sway) {
        if (key == SessionKey::ShiftAlone) {
            // Presses and releases shift with no other key.
            runInSession({WTYPE_PATH, "-M", "shift", "-m", "shift"});
        } else {
            runInSession({WTYPE_PATH, "a"});
        }
        return;
    }
    // Focus goes to the output window and XSync makes the host apply it before the key events are
    // sent.
    XSetInputFocus(hostDisplay_.get(), outputWindow_, RevertToPointerRoot, CurrentTime);
    XSync(hostDisplay_.get(), False);
    typeChord(hostDisplay_.get(), {key == SessionKey::ShiftAlone ? static_cast<KeySym>(XK_Shift_L) : XK_a});
}

// Called from both the constructor's failure path and the destructor; cleared PIDs and empty paths
// keep a second pass or a half-started session from acting on things never made.
void Compositor::stopEverything() {
    if (pid_ > 0) {
        terminateAndReap(pid_, 5000ms);
        pid_ = -1;
    }
    if (keyboardPid_ > 0) {
        terminateAndReap(keyboardPid_, 5000ms);
        keyboardPid_ = -1;
    }
    stopWeston(weston_);
    hostDisplay_.reset();
    stopXServer(host_);
    // What the compositor started and left running, its Xwayland or a bus, by its PID.
    if (!marker_.empty()) {
        // This process also carries the marker through setenv, so it is skipped.
        for (pid_t pid : processesOfRun(marker_)) {
            if (pid != getpid()) {
                kill(pid, SIGKILL);
            }
        }
    }
    // Removed so a later session in this process starts without this run's mark.
    unsetenv(kMarkerName);
    std::error_code ignored;
    for (const std::string& directory : {runtimeDirectory_, homeDirectory_}) {
        if (!directory.empty()) {
            std::filesystem::remove_all(directory, ignored);
        }
    }
    std::filesystem::remove(logPath_, ignored);
    std::filesystem::remove(logPath_ + "-keyboard", ignored);
}
