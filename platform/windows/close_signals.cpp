// The console's requests to close: Ctrl+C and Ctrl+Break typed in it, the console window
// closed, the user logging off and the system shutting down. A program of the windows
// subsystem has no console of its own; started from one (a command prompt), it watches
// that one.
#include "platform/process/close_signals.h"

#include <windows.h>

#include <atomic>

namespace {

// Lock-free, so the handler may set it and any thread take it.
std::atomic<bool> gCloseRequest{false};
static_assert(std::atomic<bool>::is_always_lock_free);

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        gCloseRequest.store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Windows ends the process as soon as the handler returns; the run ends itself
        // first, closing its display, and its exit ends this thread too. Windows waits a
        // few seconds at most.
        gCloseRequest.store(true);
        Sleep(INFINITE);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void watchCloseSignals() {
    AttachConsole(ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool takeCloseSignal() { return gCloseRequest.exchange(false); }
