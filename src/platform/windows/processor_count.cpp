/*
 * Counts the set bits of the process's affinity mask, one per processor; a failed query gives 0.
 */
#include "platform/processor_count.h"

#include <windows.h>

#include <bitset>
#include <climits>

uint32_t allowedProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return static_cast<uint32_t>(std::bitset<sizeof process * CHAR_BIT>(process).count());
}
