#include "platform/stop_requests.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

// The exit status of a console program that a Ctrl+C or Ctrl+Break ended.
constexpr UINT ENDED_BY_CONSOLE_BREAK = 0xC000013A;

std::atomic<bool> g_stopNoted{false};

// Runs on a thread of its own that the system starts. The second break ends the
// process there and then, as the system's own handler would, with nothing flushed.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (g_stopNoted.exchange(true)) TerminateProcess(GetCurrentProcess(), ENDED_BY_CONSOLE_BREAK);
    return TRUE;
}

}  // namespace

// The C library's SIGINT is the console's Ctrl+C.
void ignoreInterrupts() {
    std::signal(SIGINT, SIG_IGN);
}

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
