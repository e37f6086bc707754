/*
 * Converts typed digits to a depth, checking the range before narrowing.
 */
#include "frontend/depth_text.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

int32_t parseDepthText(const char* text) {
    // strtoll sets errno on overflow but never clears it; a stale ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    const bool fits = errno != ERANGE && value >= std::numeric_limits<int32_t>::min() &&
                      value <= std::numeric_limits<int32_t>::max();
    return fits ? static_cast<int32_t>(value) : OUT_OF_RANGE_DEPTH;
}
