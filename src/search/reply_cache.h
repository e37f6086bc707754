#pragma once

#include <cstdint>

#include "board/position.h"
#include "search/cached_moves.h"
#include "search/id_board.h"
#include "search/leaf_scorer.h"

// The replies to one node's moves, listed once for the node instead of once per
// move. A move changes only a few squares, and a reply piece's destinations depend
// only on the squares its generator read: while the move leaves all of those alone,
// the piece lists exactly the same entries, taking the same pieces, as it would on
// the node's own board. Only the pieces whose squares the move touched are listed
// again after it.
//
// The cache also keeps how scoring the cached lists goes, piece by piece, so that
// a reply node without relisted pieces has its result at once, and one with a few
// replays the stretches between them.
struct ReplyCache {
    CachedMoves pieces[PIECES_PER_SIDE];
    // The pieces, as bits by index, whose lists depend on each square.
    uint16_t watchers[SQUARE_COUNT];
    // The scoring of the cached lists alone: before the first piece, after each.
    LeafScorer::State start;
    LeafScorer::State after[PIECES_PER_SIDE];
    LeafScorer::TieRun runs[LeafScorer::MAX_TIE_RUNS];

    // The pieces to list again once the given squares have changed.
    uint32_t watching(uint64_t squares) const {
        uint32_t pieces = 0;
        for (; squares != 0; squares &= squares - 1) {
            pieces |= watchers[__builtin_ctzll(squares)];
        }
        return pieces;
    }

    // Fills in the watchers and the scoring once the lists are in place.
    void index() {
        for (uint16_t& watcher : watchers)
            watcher = 0;
        LeafScorer scorer(runs);
        for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
            for (uint64_t squares = pieces[i].examined; squares != 0; squares &= squares - 1) {
                watchers[__builtin_ctzll(squares)] |= static_cast<uint16_t>(1u << i);
            }
            scorer.addCached(pieces[i]);
            after[i] = scorer.state();
        }
    }
};

// The walk's view of the board that notes every square the generator reads.
struct RecordingBoard {
    IdBoard board;
    uint64_t* examined;

    bool empty(Square square) const {
        *examined |= squareBit(square);
        return board.empty(square);
    }
    template <bool White>
    bool enemy(Square square) const {
        *examined |= squareBit(square);
        return board.enemy<White>(square);
    }
    int32_t id(Square square) const {
        *examined |= squareBit(square);
        return board.id(square);
    }
    const ChessPiece* piece(Square square) const {
        *examined |= squareBit(square);
        return board.piece(square);
    }
};
