#pragma once

#include <cstdint>

// What the last search's parallel split did, for the benchmark and the tests.
struct SplitReport {
    uint32_t threads = 0;  // 0 when the last search ran on one thread
    uint32_t splitPly = 0;
    uint32_t subtrees = 0;
    // Subtrees searched again from their exact random state, for their line entries.
    uint32_t researched = 0;
    // Times a subtree searched again left line entries of its own unwritten, so that a
    // further replay had to find whose entries stood there before it.
    uint32_t staleLineChases = 0;
};
