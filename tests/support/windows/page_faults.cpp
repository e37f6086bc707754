/*
 * Reads the process's fault count from PSAPI, whose one counter takes in soft and hard faults
 * alike.
 */
#include "support/page_faults.h"

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

long pageFaults() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return static_cast<long>(counters.PageFaultCount);
}
