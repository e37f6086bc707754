#include <gtest/gtest.h>

#include <cstdint>

#include "frontend/depth_text.h"
#include "search/engine.h"

namespace {

struct DepthCase {
    const char* text;
    int32_t depth;
};

// Read as the standard conversion reads it, except that nothing outside the 32-bit
// range wraps round: such texts read as a depth the engine refuses.
constexpr DepthCase CASES[] = {
    {"6", 6},
    {"41\n", 41},
    {"  \t+7x", 7},
    {"-3", -3},
    {"", 0},
    {"x5", 0},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", OUT_OF_RANGE_DEPTH},
    {"4294967297", OUT_OF_RANGE_DEPTH},  // its low 32 bits are 1, an accepted depth
    {"-2147483649", OUT_OF_RANGE_DEPTH},
    {"99999999999999999999", OUT_OF_RANGE_DEPTH},
    {"-99999999999999999999", OUT_OF_RANGE_DEPTH},
};

TEST(DepthText, ReadsLikeTheStandardConversionWithinThirtyTwoBits) {
    for (const DepthCase& c : CASES)
        EXPECT_EQ(parseDepthText(c.text), c.depth) << c.text;
}

TEST(DepthText, OutOfRangeIsRefusedByTheEngine) {
    Engine board;
    board.setMaxDepth(3);
    board.setMaxDepth(parseDepthText("99999999999999999999"));
    board.setMaxDepth(parseDepthText("4294967297"));
    EXPECT_EQ(board.getMaxDepth(), 3u);
}

}  // namespace
