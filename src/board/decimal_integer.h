#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

// A decimal integer word: an optional sign and digits, nothing else. False for any
// other word and for a value outside min..max; `value` is then left alone. The one
// reader of whole numbers from outside: a protocol's words, UCI's option values and
// the environment's settings read alike, so " -1", "4 " or a number beyond 64 bits
// is refused everywhere.
constexpr bool parseLineInteger(std::string_view word, long long min, long long max,
                                long long& value) {
    std::size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) i = 1;
    if (i == word.size()) return false;
    // A value beyond 64 bits is out of every range; it is refused before it overflows.
    constexpr long long LARGEST = std::numeric_limits<long long>::max();
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        const int digit = word[i] - '0';
        if (magnitude > (LARGEST - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < min || signedValue > max) return false;
    value = signedValue;
    return true;
}
