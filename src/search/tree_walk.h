#pragma once

#include <cstdint>

#include "board/castling.h"
#include "board/position.h"
#include "search/leaf_scorer.h"
#include "search/reply_cache.h"
#include "search/search_line.h"
#include "search/search_scores.h"
#include "search/searcher.h"

// The search's fast walk through the tree. It visits the same nodes in the same
// order as the plain search (search_plain.cpp) and produces the same results, draws
// and line entries, but
// - makes the generated moves without asking the generator a second time,
// - carries the material down the tree instead of recounting it,
// - reads the squares from a compact copy of piece ids,
// - scores the moves at the deepest ply without making them, and
// - lists the deepest ply's moves once per parent, relisting only the pieces that
//   the parent's move touched.
// Nothing is allocated; each level keeps its state in its own frame.
class TreeWalk {
  public:
    // True for boards the walk is written for, the states a game reaches: every
    // live piece has a valid id of its set's colour, stands on its own square with a
    // history that ends there, and the squares hold nothing else. The search depth
    // is within its limits (walk_preconditions.cpp).
    static bool suits(const Searcher& searcher);

    explicit TreeWalk(Searcher& searcher);

    // The search from the searcher's m_searchPly, with Searcher::search's contract.
    int32_t run(bool& kingCaptured);

  private:
    // What a move changed on the id copy, to put it back.
    struct IdChange {
        int8_t mover;
        int8_t captured;
        uint64_t squares;  // every square whose contents the move changed
    };

    // A move that was made and not dropped.
    struct Candidate {
        int32_t score;  // static score after the move
        int32_t value;  // with the replies' value added
    };

    // A node's best candidate so far, and its line.
    struct NodeBest {
        explicit NodeBest(bool maximizing)
            : value(maximizing ? MAXIMIZING_START : MINIMIZING_START), score(value) {}
        int32_t value;
        MoveWord move = 0;
        int32_t score;
        MoveWord lineMoves[MAX_LINE];
        int32_t lineScores[MAX_LINE];
    };

    template <bool White, bool Maximizing>
    int32_t start(uint32_t ply, int32_t material, bool& kingCaptured);
    template <bool White, bool Maximizing>
    int32_t node(uint32_t ply, int32_t material, bool& kingCaptured);
    template <bool White, bool Maximizing>
    bool tryMove(uint32_t ply, int32_t material, MoveWord& move, int32_t entry, bool& kingCaptured,
                 Candidate& candidate);
    template <bool Maximizing>
    void consider(NodeBest& best, uint32_t ply, MoveWord move, const Candidate& candidate);
    int32_t finishNode(const NodeBest& best, uint32_t ply);

    // Makes a generated move, as forwardMove would (tree_walk.cpp); returns the
    // material it gains for the mover, or -1 when it was refused.
    template <bool White>
    int32_t make(MoveWord& move, int32_t entry, bool& kingCaptured, IdChange& change);
    // Takes it back, as reverseMove would.
    template <bool White>
    void unmake(MoveWord& move, const IdChange& change);
    template <bool White>
    static const CastlingRow* castlingOf(MoveWord move);

    // The deepest ply (tree_walk_leaves.cpp): its moves are scored, not made. The
    // side's moves come from m_replies, listed on the parent's board; only the
    // pieces in `relist`, bits by index, are listed again.
    template <bool White, bool Maximizing>
    int32_t frontier(uint32_t ply, int32_t material, bool& kingCaptured, uint32_t relist);
    template <bool White>
    void cacheReplies();
    template <bool White>
    int32_t listAfresh(int32_t index, MoveWord* moves, int32_t* gains);
    template <bool White>
    LeafScorer::State scoreRelisting(uint32_t relist, LeafScorer::TieRun* ties, MoveWord* moves,
                                     int32_t* gains);
    void scoreCached(LeafScorer& scorer, int32_t from, int32_t to) const;
    MoveWord finishLeafMove(MoveWord move) const;

    Searcher& m_searcher;
    Position& m_position;
    const uint32_t m_depth;
    uint32_t m_random;
    int64_t m_movesConsidered = 0;
    // Set once the searcher's stop flag was seen; every level then takes back its
    // move and returns at once.
    bool m_stopped = false;
    int8_t m_ids[SQUARE_COUNT];
    // Filled for the side that moves at the deepest ply, by its parent; one such
    // parent runs at a time.
    ReplyCache m_replies;
};
