#include "weston.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "x_client.h"

namespace {

using Clock = std::chrono::steady_clock;
// Generous: weston starts several processes of its own, on a machine that may be busy.
constexpr std::chrono::milliseconds kStartLimit{30000};
// How long weston has to show the pointer where it entered.
constexpr std::chrono::milliseconds kSeenLimit{20000};

// The X display weston names in its log once its Xwayland socket listens.
std::string xwaylandDisplayIn(const std::string& log) {
    const std::string marker = "xserver listening on display ";
    const std::size_t at = log.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t start = at + marker.size();
    return log.substr(start, log.find('\n', start) - start);
}

} // namespace

Weston startWeston(const XServer& host, bool xwayland, int outputWidth, int outputHeight, int scale,
                   const std::optional<RunAs>& runAs) {
    Weston weston;
    weston.runtimeDirectory = makeTemporaryDirectory("disctrail-weston");
    if (runAs && chown(weston.runtimeDirectory.c_str(), runAs->uid, runAs->gid) != 0) {
        throw std::runtime_error("cannot give " + weston.runtimeDirectory + " to the user weston runs as");
    }
    chmod(weston.runtimeDirectory.c_str(), 0700);
    weston.socketName = "disctrail-wayland";
    weston.logPath = weston.runtimeDirectory + "/weston.log";

    // A desktop that looks the same on every machine and every day: a plain light panel
    // with no clock and no launchers, a plain background, and no fade when weston starts or
    // a window closes. The panel stays at the top, where it keeps a window that leaves full
    // screen below it, title bar in sight.
    const std::string configPath = weston.runtimeDirectory + "/weston.ini";
    std::ofstream(configPath) << "[core]\n"
                                 "idle-time=0\n"
                                 "[shell]\n"
                                 "panel-position=top\n"
                                 "panel-color=0xffc0c0c0\n"    // kWestonPanel
                                 "clock-format=none\n"
                                 "background-color=0xff406080\n"  // kWestonBackground
                                 "startup-animation=none\n"
                                 "close-animation=none\n";

    Launch launch;
    launch.arguments = {WESTON_PATH,        "--backend=x11-backend.so", "--use-pixman", "--config=" + configPath,
                        "--socket=" + weston.socketName, "--width=" + std::to_string(outputWidth / scale),
                        "--height=" + std::to_string(outputHeight / scale), "--scale=" + std::to_string(scale),
                        "--log=" + weston.logPath};
    if (xwayland) {
        launch.arguments.push_back("--xwayland");
    }
    launch.environment = environmentWithoutDisplay();
    std::erase_if(launch.environment, [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME_DIR="); });
    launch.environment.push_back("DISPLAY=" + host.displayName());
    launch.environment.push_back("XDG_RUNTIME_DIR=" + weston.runtimeDirectory);
    launch.stdoutPath = weston.runtimeDirectory + "/output.log";
    launch.stderrPath = launch.stdoutPath;
    launch.runAs = runAs;
    weston.pid = startProcess(launch);

    // Ready when a person would start a program: weston takes clients, and its desktop is
    // drawn. The panel comes from a client of weston's own that starts after the socket
    // listens, and a window mapped before it is placed over the panel's strip: left full
    // screen later, such a window goes back there, its title bar off the output's top.
    const std::string socketPath = weston.runtimeDirectory + "/" + weston.socketName;
    const DisplayHandle shown = connectTo(host.displayName());
    const auto desktopDrawn = [&] {
        const Screenshot corners = takeScreenshotOf(shown.get(), {kWestonOutput.left, kWestonOutput.top, outputWidth,
                                                                  outputHeight});
        return corners.at(outputWidth - 1, 0) == kWestonPanel &&
               corners.at(outputWidth - 1, outputHeight - 1) == kWestonBackground;
    };
    const Clock::time_point deadline = Clock::now() + kStartLimit;
    for (;;) {
        const std::string log = readFile(weston.logPath);
        const bool listening = std::filesystem::exists(socketPath);
        weston.xwaylandDisplay = xwaylandDisplayIn(log);
        if (listening && (!xwayland || !weston.xwaylandDisplay.empty()) && shown && desktopDrawn()) {
            return weston;
        }
        const bool ended = waitForExit(weston.pid, std::chrono::milliseconds(0)).finished;
        if (ended || Clock::now() >= deadline) {
            if (ended) {
                weston.pid = -1;
            }
            const std::string tail = tailOfFile(weston.logPath, 25) + tailOfFile(launch.stdoutPath, 10);
            stopWeston(weston);
            throw std::runtime_error("weston did not start on " + host.displayName() + "; its log ends:\n" + tail);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void stopWeston(Weston& weston) {
    if (weston.pid > 0) {
        terminateAndReap(weston.pid, std::chrono::milliseconds(5000));
        weston.pid = -1;
    }
    if (!weston.runtimeDirectory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(weston.runtimeDirectory, ignored);
        weston.runtimeDirectory.clear();
    }
}

bool clickOnWeston(Display* host, int x, int y, const std::function<bool()>& seenThere) {
    movePointerTo(host, kWestonOutput.left + kWestonOutput.width + 64, kWestonOutput.top + kWestonOutput.height + 64);
    movePointerTo(host, kWestonOutput.left + x, kWestonOutput.top + y);
    if (!pollUntil(seenThere, kSeenLimit)) {
        return false;
    }
    clickFirstButton(host);
    return true;
}

bool westonShowsFullScreenPicture(Display* host, int outputWidth, int outputHeight) {
    const Screenshot output = takeScreenshotOf(host, {kWestonOutput.left, kWestonOutput.top, outputWidth, outputHeight});
    const int right = outputWidth - 16;
    const int bottom = outputHeight - 16;
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
        if (nonBlackInPatch(output, left, top, 16) != 0) {
            return false;
        }
    }
    return std::any_of(output.pixels.begin(), output.pixels.end(), [](const Rgb& pixel) { return !pixel.isBlack(); });
}
