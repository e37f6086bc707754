#include "platform/stop_requests.h"

#include <windows.h>

#include <atomic>

namespace {

// The exit status of a console program that a Ctrl+C or Ctrl+Break ended.
constexpr UINT ENDED_BY_CONSOLE_BREAK = 0xC000013A;

std::atomic<bool> g_stopNoted{false};

// Runs on a thread of its own that the system starts. A break it does not take goes
// on to the system's handler, which ends the process.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    return g_stopNoted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void catchStopRequests() {
    // A process started in a group of its own has Ctrl+C turned off; self-play
    // takes it as the stop it asks for wherever it runs.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

bool stopRequestNoted() {
    return g_stopNoted.load();
}

void endAsStopRequested() {
    ExitProcess(ENDED_BY_CONSOLE_BREAK);
}
