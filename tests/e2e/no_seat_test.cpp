// A compositor with no seat (no keyboard, no pointer), as weston's headless back end is:
// the program still opens its window full screen over the output and runs, where SDL 2.26
// crashed; a request to close (SIGTERM, which the program takes as one) still ends the run
// with status 0. What the compositor shows is read from weston's own account of its scene
// (weston-debug's scene-graph stream), since its headless output is read back by nothing.
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

#include "program_fixture.h"

namespace {

class NoSeatTest : public DisctrailTest {
protected:
    void TearDown() override {
        DisctrailTest::TearDown();
        if (headless > 0) {
            terminateAndReap(headless, kEndLimit);
        }
        std::filesystem::remove_all(runtimeDirectory);
    }

    // What weston-debug prints of weston's scene: its outputs and the views on them.
    std::string scene() {
        const RemovedAtEnd printed{makeTemporaryFile("disctrail-scene")};
        Launch launch;
        launch.arguments = {WESTON_DEBUG_PATH, "scene-graph"};
        launch.environment = waylandEnvironment();
        launch.stdoutPath = printed.path;
        launch.stderrPath = "/dev/null";
        // The stream stays open; its first account is all that is read.
        const pid_t debug = startProcess(launch);
        std::string text;
        pollUntil(
            [&] {
                text = readFile(printed.path);
                return text.find("Layer ") != std::string::npos &&
                       text.rfind("\n\n") != std::string::npos;  // each account ends with a blank line
            },
            kEndLimit);
        terminateAndReap(debug, kEndLimit);
        return text;
    }

    std::vector<std::string> waylandEnvironment() const {
        std::vector<std::string> environment = environmentWithoutDisplay();
        std::erase_if(environment, [](const std::string& entry) { return entry.starts_with("XDG_RUNTIME_DIR="); });
        environment.push_back("XDG_RUNTIME_DIR=" + runtimeDirectory);
        environment.push_back("WAYLAND_DISPLAY=" + socketName);
        return environment;
    }

    std::string runtimeDirectory = makeTemporaryDirectory("disctrail-headless");
    const std::string socketName = "disctrail-headless";
    pid_t headless = -1;
};

TEST_F(NoSeatTest, TheWindowIsFullScreenOverTheOutputAndACloseRequestEndsTheRun) {
    chmod(runtimeDirectory.c_str(), 0700);
    Launch launch;
    // --debug lets weston-debug see the scene; the pixman renderer draws it.
    launch.arguments = {WESTON_PATH,      "--backend=headless-backend.so", "--use-pixman", "--no-config", "--debug",
                        "--socket=" + socketName, "--width=1024", "--height=768"};
    launch.environment = waylandEnvironment();
    std::erase_if(launch.environment, [](const std::string& entry) { return entry.starts_with("WAYLAND_DISPLAY="); });
    launch.stdoutPath = launch.stderrPath = runtimeDirectory + "/weston.log";
    headless = startProcess(launch);
    ASSERT_TRUE(pollUntil([&] { return std::filesystem::exists(runtimeDirectory + "/" + socketName); }, kWindowLimit))
        << "weston never listened; its log:\n"
        << readFile(runtimeDirectory + "/weston.log");

    program = startDisctrail(std::nullopt, {"XDG_RUNTIME_DIR=" + runtimeDirectory, "WAYLAND_DISPLAY=" + socketName});
    const std::string fullScreen = "top-level window 'disctrail'";
    std::string seen;
    const std::optional<double> shown = pollUntil(
        [&] {
            seen = scene();
            const std::size_t view = seen.find(fullScreen);
            return view != std::string::npos && seen.find("position: (0, 0) -> (1024, 768)", view) < seen.find("View", view + 1);
        },
        kWindowLimit);
    ASSERT_TRUE(shown) << "no full-screen window of the program's in weston's scene; the program "
                       << waitForExit(program.pid, 0ms).outcome() << "; the scene:\n"
                       << seen << "its standard error:\n"
                       << programErrors();
    expectStillRunning("its window shown on a compositor without a seat");

    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    const ExitResult result = waitForProgramExit();
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.exited && result.status == 0) << result.describe();
    EXPECT_EQ(programErrors(), "");
}

} // namespace
