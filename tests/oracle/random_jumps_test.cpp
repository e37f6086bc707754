#include <gtest/gtest.h>

#include <cstdint>

#include "search/tie_break_random.h"

// The fast walk jumps the tie-break generator ahead by a node's count of draws
// instead of drawing them one by one; the jump must land on the same state.

namespace {

uint32_t stepByStep(uint32_t state, uint32_t steps) {
    for (uint32_t i = 0; i < steps; ++i)
        state = TieBreakRandom::step(state);
    return state;
}

TEST(RandomJumps, AJumpLandsWhereSingleStepsLand) {
    constexpr uint32_t SEEDS[] = {0u, 1u, 12345u, 2863311530u, 4294967295u};
    // Within the table, at its end and past it, where jumps are chained.
    constexpr uint32_t STEPS[] = {0, 1, 2, 10, 510, 511, 512, 513, 1022, 1023, 1500};
    for (const uint32_t seed : SEEDS) {
        for (const uint32_t steps : STEPS) {
            EXPECT_EQ(TieBreakRandom::advance(seed, steps), stepByStep(seed, steps))
                << "seed " << seed << ", " << steps << " steps";
        }
    }
}

TEST(RandomJumps, AnyJumpLandsWhereChainedJumpsLand) {
    constexpr uint32_t SEEDS[] = {0u, 1u, 12345u, 4294967295u};
    constexpr uint32_t STEPS[] = {0,    1,     2,       511,         512,
                                  1500, 65536, 1000003, 2147483648u, 4294967295u};
    for (const uint32_t seed : SEEDS) {
        for (const uint32_t steps : STEPS) {
            const uint32_t expected =
                steps < 2000 ? stepByStep(seed, steps) : TieBreakRandom::advance(seed, steps);
            EXPECT_EQ(TieBreakRandom::jump(seed, steps), expected)
                << "seed " << seed << ", " << steps << " steps";
        }
    }
    // The period is 2^32: one step short of it lands one step before the seed.
    EXPECT_EQ(TieBreakRandom::step(TieBreakRandom::jump(77, 4294967295u)), 77u);
}

TEST(RandomJumps, StepsBetweenTwoStatesAreRecovered) {
    constexpr uint32_t SEEDS[] = {0u, 1u, 12345u, 2863311530u, 4294967295u};
    constexpr uint32_t STEPS[] = {0, 1, 2, 3, 255, 256, 70000, 123456789, 2147483648u, 4294967295u};
    for (const uint32_t seed : SEEDS) {
        for (const uint32_t steps : STEPS) {
            EXPECT_EQ(TieBreakRandom::stepsBetween(seed, TieBreakRandom::jump(seed, steps)), steps)
                << "seed " << seed << ", " << steps << " steps";
        }
    }
}

TEST(RandomJumps, AStepBackUndoesAStep) {
    for (const uint32_t state : {0u, 1u, 12345u, 2863311530u, 4294967295u}) {
        EXPECT_EQ(TieBreakRandom::stepBack(TieBreakRandom::step(state)), state) << state;
        EXPECT_EQ(TieBreakRandom::step(TieBreakRandom::stepBack(state)), state) << state;
    }
}

TEST(RandomJumps, NextDrawsTheSteppedState) {
    TieBreakRandom random;
    random.seed(77);
    const int32_t draw = random.next();
    EXPECT_EQ(random.state(), TieBreakRandom::step(77));
    EXPECT_EQ(draw, TieBreakRandom::drawOf(random.state()));
    EXPECT_GE(draw, 0);
    EXPECT_LE(draw, TieBreakRandom::MAX_DRAW);
}

}  // namespace
