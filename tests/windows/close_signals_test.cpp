// The console's Ctrl+C reaches the program as a request to close, each time: in a console
// of the test's own, as a command prompt that started disctrail gives it one. (Wine
// generates no Ctrl+Break for a console's processes, so that one is not tried here.)
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/process/close_signals.h"

namespace {

// Polls until a request is taken; how long it took, or nothing after `limit`.
std::optional<double> waitForCloseRequest(std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < limit) {
        if (takeCloseSignal()) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(CloseSignals, CtrlCInTheConsoleIsARequestToClose) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console: error " << GetLastError();
    watchCloseSignals();
    EXPECT_FALSE(takeCloseSignal()) << "a request before any was made";
    for (int time = 1; time <= 2; ++time) {
        ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "Ctrl+C " << time << ": error " << GetLastError();
        EXPECT_TRUE(waitForCloseRequest(std::chrono::seconds(10)).has_value()) << "Ctrl+C " << time;
        EXPECT_FALSE(takeCloseSignal()) << "Ctrl+C " << time << " taken twice";
    }
}

} // namespace
