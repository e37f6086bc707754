#pragma once

#include <cstdint>

#include "board/move_word.h"
#include "board/square.h"
#include "movegen/movegen.h"
#include "search/search_scores.h"

// One piece's destinations at the deepest ply, ready to be scored: the move words
// (source and entry) and what each takes, promotion included, and apart from them
// the moves that take the most, in order.

constexpr uint64_t squareBit(Square square) {
    return uint64_t{1} << square;
}
constexpr uint64_t EVERY_SQUARE = ~uint64_t{0};

struct CachedMoves {
    // The squares whose change calls for a fresh list: the piece's own and those
    // its generator read; every square for a piece the cache cannot serve.
    uint64_t examined;
    int32_t count;
    int32_t maxGain;
    int32_t maxCount;
    MoveWord moves[MAX_DESTINATIONS];
    int32_t gains[MAX_DESTINATIONS];
    MoveWord maxMoves[MAX_DESTINATIONS];

    // Without moves the gain is below every gain a move can have.
    void clear(uint64_t squares) {
        examined = squares;
        count = 0;
        maxGain = INT32_MIN;
        maxCount = 0;
    }

    void collectMaxMoves() {
        for (int32_t e = 0; e < count; ++e)
            maxGain = gains[e] > maxGain ? gains[e] : maxGain;
        for (int32_t e = 0; e < count; ++e) {
            if (gains[e] == maxGain) maxMoves[maxCount++] = moves[e];
        }
    }
};

// Receives a piece's entries from a generator as move words with their gains.
struct MoveListSink {
    MoveWord* moves;
    int32_t* gains;
    uint32_t source;  // the piece's square in the word's source field
    int32_t promotionGain;
    int32_t count = 0;

    void add(int32_t entry, int32_t capturedId) {
        moves[count] = (static_cast<uint32_t>(entry) << move_bits::DST_SHIFT) | source;
        gains[count] = CAPTURE_GAIN.of[capturedId] + promotionGain;
        ++count;
    }
};
