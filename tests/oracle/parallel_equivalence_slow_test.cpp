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

// Queens and rooks on a sparse board: the chase runs twice and five times.
TEST(ParallelEquivalenceSlowLines, StaleLinesAreChasedToTheReference) {
    for (const StaleLineCase& c :
         {StaleLineCase{"5q2/8/qr6/8/Kq2k3/8/3P2Qn/8 b - - 0 1", 5, 23928675u},
          StaleLineCase{"1n6/6R1/q7/K3nr2/8/2nkR3/8/8 b - - 0 1", 5, 788945541u}})
        expectStaleLinesChased(c);
}

INSTANTIATE_TEST_SUITE_P(Positions, ParallelEquivalenceSlow, ::testing::ValuesIn(testPositions()),
                         positionTestName);

}  // namespace
}  // namespace oracle
