#pragma once

#include <cstdint>

// The draws that break ties between equally valued moves: uniform on 0..32767.
// A linear congruential generator is plenty for a one-in-ten coin and costs a
// multiply and an add on the search's hot path.
//
// Being linear, n steps at once are one multiply and one add too: the search's
// fast walk counts the draws of a node and looks only at the few it needs.
class TieBreakRandom {
  public:
    static constexpr int32_t MAX_DRAW = 32767;
    static constexpr uint32_t MULTIPLIER = 1103515245u;
    static constexpr uint32_t INCREMENT = 12345u;

    static constexpr uint32_t step(uint32_t state) { return state * MULTIPLIER + INCREMENT; }
    // The state one step before: the multiplier is odd, so it has an inverse.
    static constexpr uint32_t stepBack(uint32_t state);
    static constexpr int32_t drawOf(uint32_t state) {
        return static_cast<int32_t>((state >> 16) & MAX_DRAW);
    }
    // The state after `steps` steps from `state`.
    static uint32_t advance(uint32_t state, uint32_t steps);
    // The same for any count, by the maps of 2^k steps: the parallel search jumps
    // over whole subtrees' draws with it.
    static constexpr uint32_t jump(uint32_t state, uint32_t steps);
    // The steps from `from` to `to`. The generator has the full period 2^32 and its
    // low k bits the period 2^k, so the count is found bit by bit from the lowest.
    static constexpr uint32_t stepsBetween(uint32_t from, uint32_t to);

    void seed(uint32_t seed) { m_state = seed; }
    uint32_t state() const { return m_state; }

    int32_t next() {
        m_state = step(m_state);
        return drawOf(m_state);
    }

  private:
    uint32_t m_state = 1;
};

namespace tie_break_detail {
// The inverse of an odd number modulo 2^32 by Newton's iteration: each round
// doubles the bits that are right, from the 3 an odd number is its own inverse to.
constexpr uint32_t inverseOf(uint32_t odd) {
    uint32_t inverse = odd;
    for (int round = 0; round < 4; ++round)
        inverse *= 2u - odd * inverse;
    return inverse;
}
constexpr uint32_t INVERSE_MULTIPLIER = inverseOf(TieBreakRandom::MULTIPLIER);
static_assert(INVERSE_MULTIPLIER * TieBreakRandom::MULTIPLIER == 1u, "the step must invert");
}  // namespace tie_break_detail

constexpr uint32_t TieBreakRandom::stepBack(uint32_t state) {
    return tie_break_detail::INVERSE_MULTIPLIER * (state - INCREMENT);
}

constexpr uint32_t TieBreakRandom::jump(uint32_t state, uint32_t steps) {
    uint32_t multiplier = MULTIPLIER;  // the map of 2^k steps
    uint32_t increment = INCREMENT;
    for (; steps != 0; steps >>= 1) {
        if (steps & 1u) state = multiplier * state + increment;
        increment = multiplier * increment + increment;
        multiplier *= multiplier;
    }
    return state;
}

constexpr uint32_t TieBreakRandom::stepsBetween(uint32_t from, uint32_t to) {
    uint32_t multiplier = MULTIPLIER;  // the map of 2^bit steps
    uint32_t increment = INCREMENT;
    uint32_t steps = 0;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const uint32_t low = bit == 31 ? ~0u : (2u << bit) - 1;
        if (((from ^ to) & low) != 0) {
            from = multiplier * from + increment;
            steps |= 1u << bit;
        }
        increment = multiplier * increment + increment;
        multiplier *= multiplier;
    }
    return steps;
}

// n steps of the generator as one affine map: state -> multiplier[n] * state + increment[n].
struct RandomJumps {
    static constexpr uint32_t SIZE = 512;
    uint32_t multiplier[SIZE];
    uint32_t increment[SIZE];

    constexpr RandomJumps() : multiplier{}, increment{} {
        multiplier[0] = 1;
        increment[0] = 0;
        for (uint32_t n = 1; n < SIZE; ++n) {
            multiplier[n] = multiplier[n - 1] * TieBreakRandom::MULTIPLIER;
            increment[n] =
                increment[n - 1] * TieBreakRandom::MULTIPLIER + TieBreakRandom::INCREMENT;
        }
    }
};
inline constexpr RandomJumps RANDOM_JUMPS{};

inline uint32_t TieBreakRandom::advance(uint32_t state, uint32_t steps) {
    for (; steps >= RandomJumps::SIZE; steps -= RandomJumps::SIZE - 1) {
        state = RANDOM_JUMPS.multiplier[RandomJumps::SIZE - 1] * state +
                RANDOM_JUMPS.increment[RandomJumps::SIZE - 1];
    }
    return RANDOM_JUMPS.multiplier[steps] * state + RANDOM_JUMPS.increment[steps];
}
