/*
 * Requires the engine's search and the plain reference to leave equal outcomes at a depth the
 * quicker equivalence tests do not reach. Every run builds two fresh boards and gives both the
 * same position, stale lines and depth limit before either one thinks, so a mismatch comes from
 * the searches and not from their starting state.
 */
#include <gtest/gtest.h>

#include <string>

#include "oracle/equivalence.h"

// Depth 5 against the reference on a few positions: too slow for every build, run
// with the slow tests.

namespace oracle {
namespace {

constexpr uint32_t SLOW_DEPTH = 5;

const char* const SLOW_POSITIONS[] = {
    "start, White",         "open game, both may castle king side",
    "en passant for White", "promotions, Black",
    "mate net, White",
};

const TestPosition& positionNamed(const std::string& name) {
    for (const TestPosition& position : testPositions()) {
        if (name == position.name) return position;
    }
    // ADD_FAILURE records the failure without returning, which lets it stand in a function that
    // returns a value. The first position is then handed back so that the caller still gets a
    // valid reference.
    ADD_FAILURE() << "no position " << name;
    return testPositions().front();
}

TEST(SearchEquivalenceSlow, DepthFiveMatchesTheReference) {
    for (const char* name : SLOW_POSITIONS) {
        for (const uint32_t seed : {1u, 4294967295u}) {
            SCOPED_TRACE(std::string(name) + ", seed " + std::to_string(seed));
            Engine engine;
            Engine reference;
            const TestPosition& position = positionNamed(name);
            ASSERT_EQ(setUp(engine, position), "");
            ASSERT_EQ(setUp(reference, position), "");
            fillStaleLines(engine);
            fillStaleLines(reference);
            engine.setMaxDepth(SLOW_DEPTH);
            reference.setMaxDepth(SLOW_DEPTH);
            const SearchOutcome expected = thinkOn(reference, Implementation::Reference, seed);
            const SearchOutcome actual = thinkOn(engine, Implementation::Optimised, seed);
            ASSERT_TRUE(sameOutcome(expected, actual));
        }
    }
}

}  // namespace
}  // namespace oracle
