#pragma once

#include <cstdint>

// The draws that break ties between equally valued moves: uniform on 0..32767.
// A linear congruential generator is plenty for a one-in-ten coin and costs a
// multiply and an add on the search's hot path.
class TieBreakRandom {
public:
    static constexpr int32_t MAX_DRAW = 32767;

    void seed(uint32_t seed) { m_state = seed; }
    uint32_t state() const { return m_state; }

    int32_t next() {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int32_t>((m_state >> 16) & MAX_DRAW);
    }

private:
    uint32_t m_state = 1;
};
