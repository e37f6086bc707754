#include "platform/stop_requests.h"

#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/web/host.h"

namespace {

// The number of the stop signal noted; 0 for none.
std::atomic<int> g_stopSignal{0};

}  // namespace

// Called by the host's handler, on the host's thread.
extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_note_stop_request(int signalNumber) {
    g_stopSignal.store(signalNumber);
}

// The host's signals are node's own, not the module's.
void ignoreInterrupts() {
    quorvel_host_ignore_interrupts();
}

void catchStopRequests() {
    quorvel_host_catch_stop_requests();
}

bool stopRequestNoted() {
    return g_stopSignal.load() != 0;
}

// The signal ends node once its thread is back in its event loop; until then this
// thread waits.
void endAsStopRequested() {
    quorvel_host_end_as_stop_requested();
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
