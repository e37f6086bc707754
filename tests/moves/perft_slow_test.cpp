// The fifth ply from the initial position: almost five million leaves.

#include "moves/perft_check.h"

namespace {

TEST(PerftSlowTest, InitialPositionDepthFive) {
    expectInitialPerft(5, 4865609);
}

}  // namespace
