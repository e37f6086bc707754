#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

// How many moves a search considered, the subtrees taken from the table at their
// full size: the exhaustive count, which in a sparse position passes every 64-bit
// number by depth 21 and goes on growing sevenfold a ply. It is exact up to
// LIMIT, 2^128 - 1; a sum that would pass LIMIT stays there, so the count never
// wraps, and a count at LIMIT reads "at least this many".
//
// Two 64-bit halves rather than a compiler's 128-bit integer, so that every
// compiler the engine is built with has it.
class MoveCount {
  public:
    constexpr MoveCount() = default;
    // Implicit: a count of a few moves is a count.
    constexpr MoveCount(uint64_t moves) : m_low(moves) {}
    static constexpr MoveCount fromHalves(uint64_t high, uint64_t low) {
        MoveCount count(low);
        count.m_high = high;
        return count;
    }
    static constexpr MoveCount limit() { return fromHalves(~uint64_t{0}, ~uint64_t{0}); }

    constexpr uint64_t high() const { return m_high; }
    constexpr uint64_t low() const { return m_low; }
    constexpr bool saturated() const { return *this == limit(); }

    // The walks add a node's few moves at a time: one add and a rare carry.
    constexpr MoveCount& operator+=(uint64_t moves) {
        m_low += moves;
        if (m_low < moves) carry();
        return *this;
    }
    constexpr MoveCount& operator+=(MoveCount other) {
        const uint64_t high = m_high + other.m_high;
        if (high < m_high) return *this = limit();
        m_high = high;
        return *this += other.m_low;
    }
    friend constexpr MoveCount operator+(MoveCount a, MoveCount b) { return a += b; }

    friend constexpr bool operator==(MoveCount a, MoveCount b) {
        return a.m_high == b.m_high && a.m_low == b.m_low;
    }
    friend constexpr bool operator!=(MoveCount a, MoveCount b) { return !(a == b); }
    friend constexpr bool operator<(MoveCount a, MoveCount b) {
        return a.m_high != b.m_high ? a.m_high < b.m_high : a.m_low < b.m_low;
    }
    friend constexpr bool operator>(MoveCount a, MoveCount b) { return b < a; }
    friend constexpr bool operator<=(MoveCount a, MoveCount b) { return !(b < a); }
    friend constexpr bool operator>=(MoveCount a, MoveCount b) { return !(a < b); }

    // Near enough for ratios of growth.
    double approximate() const;

    // The count in decimal: up to 39 digits and the terminator.
    struct Decimal {
        static constexpr size_t SIZE = 40;
        char text[SIZE];
    };
    Decimal decimal() const;

  private:
    // The low half wrapped: the high half takes the carry, unless it is full too.
    constexpr void carry() {
        if (m_high == ~uint64_t{0}) {
            *this = limit();
        } else {
            ++m_high;
        }
    }

    uint64_t m_high = 0;
    uint64_t m_low = 0;
};

// For the tests' messages.
std::ostream& operator<<(std::ostream& out, const MoveCount& count);
