/*
 * Starts the X servers and window managers the end-to-end tests run against, and stops them again.
 * Xvfb and the Xorg dummy server both go through startAnnouncingServer. It gives the server the
 * write end of a pipe on -displayfd, reads back the display number the server writes there, and
 * then opens one client connection to prove the display. On either failure the server is stopped,
 * and the error carries the tail of its log. Window managers are started with DISPLAY set
 * explicitly and polled by waitUntilManaging until a readiness check passes, the manager exits, or
 * the 30 s start limit runs out.
 */
#include "x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
// Generous: a server starts in well under a second, but on a busy machine it may take longer.
constexpr std::chrono::milliseconds kStartLimit{30000};

// What the server writes on its -displayfd descriptor when it is ready: the display
// number and a newline. An empty result means it closed the pipe or ran out of time.
std::string readDisplayNumber(int fd, std::chrono::milliseconds limit) {
    // The deadline is fixed once, so partial reads and repeated polls all share the same budget.
    const Clock::time_point deadline = Clock::now() + limit;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return "";
        }
        pollfd ready{fd, POLLIN, 0};
        // A poll timeout (0) or failure (-1) loops back, and the check of `left` above then
        // returns "" once the deadline has passed. A server writing "93\n" as "9" and then "3\n"
        // is gathered over two reads.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // Zero means every copy of the write end is closed, which happens when the server exits
        // without announcing. This works only because the parent closes its own copy right after
        // starting the server.
        if (count <= 0) {
            return "";
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    // Anything after the first newline is dropped, so "93\n" gives "93".
    return text.substr(0, text.find('\n'));
}

// Only proves that a client can connect; the connection is closed again at once.
bool acceptsConnections(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

// Starts a server that announces its display number on -displayfd, waits for the
// announcement and for a first client connection to succeed.
XServer startAnnouncingServer(std::vector<std::string> arguments, const std::string& logPath,
                              const std::string& workDirectory) {
    int announcement[2];
    // Both ends are close-on-exec; the write end is named as launch.inheritedFd below so that the
    // server can write to it.
    if (pipe2(announcement, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
    // Inserting after arguments[0] keeps the executable first. For example, {XVFB_PATH, "-screen",
    // …} becomes {XVFB_PATH, "-displayfd", "5", "-screen", …} when the write end is descriptor 5.
    arguments.insert(arguments.begin() + 1, {"-displayfd", std::to_string(announcement[1])});

    Launch launch;
    launch.arguments = arguments;
    launch.environment = environmentWithoutDisplay();
    launch.stdoutPath = logPath;
    // Output and errors share one file, whose tail is quoted when the start fails.
    launch.stderrPath = logPath;
    launch.inheritedFd = announcement[1];

    XServer server;
    server.logPath = logPath;
    server.workDirectory = workDirectory;
    server.pid = startProcess(launch);
    // Closing the parent's write end is what lets read() see end-of-file if the server dies;
    // without it a dead server would cost the full start limit.
    close(announcement[1]);
    const std::string number = readDisplayNumber(announcement[0], kStartLimit);
    close(announcement[0]);

    // An empty number means a timeout, a closed pipe or a failed read. The log is read before
    // stopXServer, because stopping removes the log file or its directory.
    if (number.empty()) {
        const std::string log = tailOfFile(logPath, 25);
        stopXServer(server);
        throw std::runtime_error(arguments[0] + " did not announce a display; its log ends:\n" + log);
    }
    // std::stoi throws std::invalid_argument if the announced text holds no leading digits.
    server.displayNumber = std::stoi(number);
    if (!acceptsConnections(server.displayName())) {
        const std::string log = tailOfFile(logPath, 25);
        stopXServer(server);
        throw std::runtime_error(arguments[0] + " announced display :" + number +
                                 " but refuses connections; its log ends:\n" + log);
    }
    return server;
}

// Two modes at the standard VESA timings, so that the driver offers both under these
// names; the desktop starts in the first.
constexpr const char* kXorgConfiguration = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection

Section "Device"
    Identifier "dummy card"
    Driver "dummy"
    VideoRam 16384
EndSection

Section "Monitor"
    Identifier "dummy monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection

Section "Screen"
    Identifier "dummy screen"
    Device "dummy card"
    Monitor "dummy monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "640x480"
        Virtual 1024 768
    EndSubSection
EndSection
)";

} // namespace

// With the default depth, a call of (1024, 768) gives the geometry "1024x768x24". Extra arguments
// go after the fixed ones. The empty work directory makes stopXServer remove only the log file.
XServer startXvfb(int width, int height, int depth, const std::vector<std::string>& arguments) {
    const std::string geometry = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> command{XVFB_PATH, "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return startAnnouncingServer(command, makeTemporaryFile("disctrail-xvfb-log"), "");
}

XServer startXorgDummy() {
    // Each call makes a fresh directory holding xorg.conf, Xorg.log and output.log; stopXServer
    // removes the whole directory.
    const std::string directory = makeTemporaryDirectory("disctrail-xorg");
    const std::string configPath = directory + "/xorg.conf";
    // The temporary stream is flushed and closed at the end of this statement, before the server
    // is started and reads the file.
    std::ofstream(configPath) << kXorgConfiguration;
    return startAnnouncingServer({XORG_PATH, "-config", configPath, "-logfile", directory + "/Xorg.log",
                                  "-noreset", "-nolisten", "tcp"},
                                 directory + "/output.log", directory);
}

namespace {

// Reads at most one item of the property. It counts as present only when the request succeeds and
// exactly one item comes back; an absent property yields a count of 0. Any returned data is freed
// either way.
bool hasSupportingWmCheck(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

// Whether a window mapped now gets framed and shown within `limit`. The window manager
// announces itself before it handles map requests, and a window mapped in between can
// stay unmapped for good; a person starts programs on a desktop that is past that.
bool framesNewWindows(Display* display, std::chrono::milliseconds limit) {
    // StructureNotifyMask is selected before the window is mapped, so neither the ReparentNotify
    // nor the MapNotify can arrive unseen.
    const Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    XMapWindow(display, probe);
    XSync(display, False);
    bool framed = false;
    bool mapped = false;
    const Clock::time_point deadline = Clock::now() + limit;
    while (!(framed && mapped) && Clock::now() < deadline) {
        XEvent event;
        // XCheckWindowEvent does not block; when no event is queued, the loop sleeps 5 ms before
        // trying again, until both events are seen or the limit passes.
        if (XCheckWindowEvent(display, probe, StructureNotifyMask, &event)) {
            framed = framed || event.type == ReparentNotify;
            mapped = mapped || event.type == MapNotify;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The probe is destroyed even when the limit ran out, and the sync makes the server process
    // that before the caller closes the connection.
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed && mapped;
}

bool managesScreen(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return false;
    }
    // The && short-circuits, so no probe window is created until the property is set. Each attempt
    // spends at most 500 ms framing, and waitUntilManaging retries.
    const bool manages = hasSupportingWmCheck(display) && framesNewWindows(display, std::chrono::milliseconds(500));
    XCloseDisplay(display);
    return manages;
}

// Waits until the window manager just started says it manages the screen; where it ends
// first, or is too slow, stops it and throws with the end of its log.
void waitUntilManaging(WindowManager& manager, const std::string& name, const XServer& server,
                       const std::function<bool()>& manages) {
    // Each 20 ms round first asks, without waiting, whether the manager has already exited. If it
    // has, pid becomes -1 so stopWindowManager does not signal a reaped process. The log is read
    // before stopping because it lives in the home directory that stopping removes.
    const Clock::time_point deadline = Clock::now() + kStartLimit;
    while (!manages()) {
        const bool ended = waitForExit(manager.pid, std::chrono::milliseconds(0)).finished;
        if (ended) {
            manager.pid = -1;
        }
        if (ended || Clock::now() >= deadline) {
            const std::string log = tailOfFile(manager.logPath, 25);
            stopWindowManager(manager);
            throw std::runtime_error(name + " did not take charge of " + server.displayName() + "; its log ends:\n" +
                                     log);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

WindowManager startOpenbox(const XServer& server) {
    WindowManager manager;
    manager.homeDirectory = makeTemporaryDirectory("disctrail-openbox-home");
    manager.logPath = manager.homeDirectory + "/openbox.log";

    Launch launch;
    launch.arguments = {OPENBOX_PATH};
    launch.environment = environmentWithoutDisplay();
    // These are dropped so that Openbox's configuration, cache and data resolve under the fresh
    // home only, falling back to HOME as the XDG base directory rules give.
    std::erase_if(launch.environment, [](const std::string& entry) {
        return entry.starts_with("HOME=") || entry.starts_with("XDG_CONFIG_HOME=") ||
               entry.starts_with("XDG_CACHE_HOME=") || entry.starts_with("XDG_DATA_HOME=");
    });
    launch.environment.push_back("DISPLAY=" + server.displayName());
    launch.environment.push_back("HOME=" + manager.homeDirectory);
    launch.stdoutPath = manager.logPath;
    launch.stderrPath = manager.logPath;
    manager.pid = startProcess(launch);
    waitUntilManaging(manager, "Openbox", server, [&] { return managesScreen(server.displayName()); });
    return manager;
}

WindowManager startTestWindowManager(const XServer& server, const std::string& executable) {
    WindowManager manager;
    manager.homeDirectory = makeTemporaryDirectory("disctrail-test-wm");
    manager.logPath = manager.homeDirectory + "/log";
    Launch launch;
    launch.arguments = {executable};
    launch.environment = environmentWithoutDisplay();
    launch.environment.push_back("DISPLAY=" + server.displayName());
    launch.stdoutPath = manager.logPath;
    launch.stderrPath = manager.logPath;
    manager.pid = startProcess(launch);
    // Test window managers count as ready on the root property alone, without a probe window being
    // framed.
    const auto announced = [&] {
        Display* display = XOpenDisplay(server.displayName().c_str());
        const bool found = display != nullptr && hasSupportingWmCheck(display);
        if (display != nullptr) {
            XCloseDisplay(display);
        }
        return found;
    };
    waitUntilManaging(manager, executable, server, announced);
    return manager;
}

// Each step resets what it acted on, so calling this a second time does nothing.
void stopWindowManager(WindowManager& manager) {
    if (manager.pid > 0) {
        terminateAndReap(manager.pid, std::chrono::milliseconds(5000));
        manager.pid = -1;
    }
    if (!manager.homeDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(manager.homeDirectory, ignored);
        manager.homeDirectory.clear();
    }
}

// For Xorg the log lies inside the work directory, so removing the directory covers it; for Xvfb
// only the log file is removed. Removal errors are ignored.
void stopXServer(XServer& server) {
    if (server.pid > 0) {
        terminateAndReap(server.pid, std::chrono::milliseconds(5000));
        server.pid = -1;
    }
    std::error_code ignored;
    if (!server.workDirectory.empty()) {
        std::filesystem::remove_all(server.workDirectory, ignored);
    } else if (!server.logPath.empty()) {
        std::filesystem::remove(server.logPath, ignored);
    }
}

// Checks both the socket and the lock file, from 90 upward, and returns the first number with
// neither. It only reads the file system and holds nothing on the number it returns.
int unusedDisplayNumber() {
    for (int number = 90; number < 1000; ++number) {
        const std::string suffix = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + suffix) &&
            !std::filesystem::exists("/tmp/.X" + suffix + "-lock")) {
            return number;
        }
    }
    throw std::runtime_error("every display number from 90 to 999 is in use");
}
