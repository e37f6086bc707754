#include "search/move_count.h"

#include <cstring>
#include <ostream>

namespace {

constexpr double TWO_TO_64 = 18446744073709551616.0;
// The count is cut into groups of nine digits, each of which a 32-bit word holds.
constexpr uint32_t GROUP = 1000000000;
constexpr int GROUP_DIGITS = 9;
constexpr int LIMBS = 4;  // 32-bit words, most significant first

// Divides the number in `limbs` by GROUP in place; returns the remainder.
uint32_t divideByGroup(uint32_t (&limbs)[LIMBS]) {
    uint64_t remainder = 0;
    for (uint32_t& limb : limbs) {
        const uint64_t part = remainder << 32 | limb;
        limb = static_cast<uint32_t>(part / GROUP);
        remainder = part % GROUP;
    }
    return static_cast<uint32_t>(remainder);
}

bool isZero(const uint32_t (&limbs)[LIMBS]) {
    for (const uint32_t limb : limbs) {
        if (limb != 0) return false;
    }
    return true;
}

}  // namespace

double MoveCount::approximate() const {
    return static_cast<double>(m_high) * TWO_TO_64 + static_cast<double>(m_low);
}

// The groups come out least significant first and are written from the end of the
// text back; 2^128 has 39 digits, five groups.
MoveCount::Decimal MoveCount::decimal() const {
    uint32_t limbs[LIMBS] = {static_cast<uint32_t>(m_high >> 32), static_cast<uint32_t>(m_high),
                             static_cast<uint32_t>(m_low >> 32), static_cast<uint32_t>(m_low)};
    constexpr int GROUPS = 5;
    char digits[GROUPS * GROUP_DIGITS + 1];
    char* start = digits + sizeof digits - 1;
    *start = '\0';
    do {
        uint32_t group = divideByGroup(limbs);
        const bool last = isZero(limbs);
        for (int d = 0; d < GROUP_DIGITS && (!last || group != 0 || d == 0); ++d) {
            *--start = static_cast<char>('0' + group % 10);
            group /= 10;
        }
    } while (!isZero(limbs));
    Decimal decimal;
    std::strcpy(decimal.text, start);
    return decimal;
}

std::ostream& operator<<(std::ostream& out, const MoveCount& count) {
    return out << count.decimal().text;
}
