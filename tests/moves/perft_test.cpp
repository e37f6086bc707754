// Move counts from the initial position. They are the standard figures; no castling
// or en passant subtlety arises this early, so any difference is a fault in the
// generators or in making and taking back moves.

#include "moves/perft_check.h"

namespace {

struct PerftCase {
    int depth;
    uint64_t leaves;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const PerftCase& c, std::ostream* os) {
    *os << "depth " << c.depth;
}

class PerftTest : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTest, InitialPositionHasTheStandardCount) {
    expectInitialPerft(GetParam().depth, GetParam().leaves);
}

INSTANTIATE_TEST_SUITE_P(Depths, PerftTest,
                         ::testing::Values(PerftCase{1, 20}, PerftCase{2, 400}, PerftCase{3, 8902},
                                           PerftCase{4, 197281}),
                         [](const ::testing::TestParamInfo<PerftCase>& info) {
                             return "depth" + std::to_string(info.param.depth);
                         });

}  // namespace
