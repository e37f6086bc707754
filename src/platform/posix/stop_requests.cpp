#include "platform/stop_requests.h"

#include <signal.h>

#include <cstdlib>

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM};

volatile sig_atomic_t g_stopSignal = 0;

void restoreDefault(int signalNumber) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

// Only async-signal-safe calls here. The signal is blocked while its handler runs,
// so a raised repeat takes effect, with the default disposition, on return.
extern "C" void onStopSignal(int signalNumber) {
    if (g_stopSignal != 0) {
        restoreDefault(signalNumber);
        raise(signalNumber);
        return;
    }
    g_stopSignal = signalNumber;
}

}  // namespace

void ignoreInterrupts() {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

void catchStopRequests() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : STOP_SIGNALS)
        sigaddset(&action.sa_mask, signalNumber);
    // Output interrupted half-way would lose text, so interrupted writes resume.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : STOP_SIGNALS)
        sigaction(signalNumber, &action, nullptr);
}

bool stopRequestNoted() {
    return g_stopSignal != 0;
}

void endAsStopRequested() {
    const int signalNumber = g_stopSignal;
    restoreDefault(signalNumber);
    raise(signalNumber);
    // Not reached: the default action of both stop signals ends the process.
    std::_Exit(EXIT_FAILURE);
}
