#pragma once

#include <cstdint>

// The processors this process may run on, by its affinity mask (so `taskset` and
// `start /affinity` are respected); 0 when the system does not say.
uint32_t allowedProcessors();
