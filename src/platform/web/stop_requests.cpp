#include "platform/stop_requests.h"

#include <emscripten.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/web/host.h"

namespace {

// The number of the stop signal noted; 0 for none.
std::atomic<int> g_stopSignal{0};

// Whether the engine catches stop requests yet; the host's listeners ask.
std::atomic<int> g_stopRequestsCaught{0};

}  // namespace

// Called by the host's handler, on the host's thread.
extern "C" EMSCRIPTEN_KEEPALIVE void quorvel_note_stop_request(int signalNumber) {
    g_stopSignal.store(signalNumber);
}

// Asked by the host's listeners, on the host's thread, when a signal comes.
extern "C" EMSCRIPTEN_KEEPALIVE int quorvel_stop_requests_caught() {
    return g_stopRequestsCaught.load();
}

// The host's signals are node's own, not the module's.
void ignoreInterrupts() {
    quorvel_host_ignore_interrupts();
}

// The host listens from its start; from now on its listeners note the first request.
void catchStopRequests() {
    g_stopRequestsCaught.store(1);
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
