#include <gtest/gtest.h>

#include <string>

#include "oracle/parallel_equivalence.h"

// Depth 5 on several threads against one, over every position of the oracle: the
// split then falls at ply 2 or 3 and the subtrees have their full depth.

namespace oracle {
namespace {

class ParallelEquivalenceSlow : public ::testing::TestWithParam<TestPosition> {};

TEST_P(ParallelEquivalenceSlow, DepthFiveMatchesOneThread) {
    for (const uint32_t seed : {1u, 4294967295u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectThinkAlike(GetParam(), 5, seed);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, ParallelEquivalenceSlow, ::testing::ValuesIn(testPositions()),
                         positionTestName);

}  // namespace
}  // namespace oracle
