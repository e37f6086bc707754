#include "platform/processor_count.h"

#include "platform/web/host.h"

#ifdef QUORVEL_THREADS_TAKE_TURNS
// Threads that take turns on the host's one thread search no faster than one.
uint32_t allowedProcessors() {
    return 1;
}
#else
uint32_t allowedProcessors() {
    const int count = quorvel_host_processors();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}
#endif
