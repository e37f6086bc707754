/*
 * Counts the processors in the calling thread's affinity mask, which pid 0 selects.
 */
#include "platform/processor_count.h"

#include <sched.h>

uint32_t allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<uint32_t>(CPU_COUNT(&set));
}
