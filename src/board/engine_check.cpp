/*
 * Reports a broken invariant on stderr, then aborts the process without running destructors.
 */
#include "board/engine_check.h"

#include <cstdio>
#include <cstdlib>

void failEngineCheck(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}
