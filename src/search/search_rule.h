#pragma once

#include <cstdint>

// How the search values a line.
enum class SearchRule : uint8_t {
    // The engine's own: the sum of the static scores of all the line's plies, and a
    // node without candidates adds nothing. Its games are played so.
    LINE_SUM,
    // As interfaces read a score: the material after the line's last move, a side
    // without candidates mated when its king is attacked and drawn (0) when not.
    LEAF,
};
