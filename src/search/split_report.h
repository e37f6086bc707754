#pragma once

#include <cstdint>

// What the last search's parallel split did, for the benchmark and the tests.
struct SplitReport {
    uint32_t threads = 0;  // 0 when the last search ran on one thread
    uint32_t splitPly = 0;
    uint32_t subtrees = 0;
    // Subtrees searched again from their exact random state, for their line entries.
    uint32_t researched = 0;
};
