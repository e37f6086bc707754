#pragma once

#include <cstdint>

#include "board/castling.h"
#include "board/position.h"
#include "search/leaf_scorer.h"
#include "search/node_key.h"
#include "search/reply_cache.h"
#include "search/search_line.h"
#include "search/search_scores.h"
#include "search/searcher.h"
#include "search/subtree_hook.h"
#include "search/transposition_table.h"

// The search's walk through the tree, for every board a game reaches: single
// searches, and on several threads the walks above the split and the subtrees below
// it (split_search.h). It visits the same nodes in the same order as a plain search
// move by move through forwardMove and reverseMove, recounting the material, and
// produces the same results, draws and line entries, but
// - makes the generated moves without asking the generator a second time,
// - carries the material down the tree instead of recounting it,
// - reads the squares from a compact copy of piece ids,
// - scores the moves at the deepest ply without making them, and
// - lists the deepest ply's moves once per parent, relisting only the pieces that
//   the parent's move touched.
// Nothing is allocated; each level keeps its state in its own frame.
//
// With the transposition table, a node two plies or more above the deepest is
// looked up before it is walked, and a node found there is not walked: its count and
// value are added and the generator jumps over its draws. It writes no line, so the
// line entries it would have written are unsure. A node that takes such a subtree as
// its best notes where it stands and its random state (a Pending), and the note
// travels up with the line. Once a root move's line is complete, the subtree a note
// names is walked again, exactly, by following the line down to it; its own line
// may hold a note in turn. Other entries stay unsure only through a node without
// candidates, whose parent copies older entries: a search whose lines, best lines or
// line arrays end up unsure must be run again without the table (exact()).
class TreeWalk {
  public:
    // True for boards the walk is written for, the states a game reaches: every
    // live piece has a valid id of its set's colour, stands on its own square with a
    // history that ends there, and the squares hold nothing else. The search depth
    // is within its limits (walk_preconditions.cpp).
    static bool suits(const Searcher& searcher);

    // With the engine's table, unless `cached` is false, the table is off or a move
    // budget is set: a budget stops the walk at a point of the uncached walk's order.
    explicit TreeWalk(Searcher& searcher, bool cached = true);
    // The walk of the plies above the hook's (the parallel search's split): every
    // node at hook.ply(), 1 to the depth - 2, is handed to the hook in the walk's
    // order instead of being walked. Without the table, which would skip some of
    // them.
    TreeWalk(Searcher& searcher, SubtreeHook& hook);

    // The search from the searcher's m_searchPly, with Searcher::search's contract.
    int32_t run(bool& kingCaptured);

    // False when a line that the search leaves may differ from the uncached walk's:
    // the best lines, the chosen line, or the line arrays from the start ply on.
    bool exact() const { return !m_unsureOutput; }
    // The first line entry the walk wrote, subtrees from the table included (as if
    // they had written theirs); MAX_LINE for none. Like the count, it does not depend
    // on the random state.
    uint32_t firstWritten() const { return m_lowestWritten; }

  private:
    // What a move changed on the id copy, to put it back.
    struct IdChange {
        int8_t mover;
        int8_t captured;
        uint64_t squares;  // every square whose contents the move changed
        uint64_t key;      // the kept key before the move
    };

    // A subtree from the table whose line a line holds as unsure entries: the node at
    // `ply`, reached by the line's moves above it, and the random state at its entry.
    struct Pending {
        uint32_t ply = NONE;
        uint32_t random = 0;
        static constexpr uint32_t NONE = 0;  // the root is never looked up
    };

    // A move that was made and not dropped.
    struct Candidate {
        int32_t score;  // static score after the move
        int32_t value;  // with the replies' value added
        // The replies came from the table: their lines were not written. The random
        // state at their entry, to walk them again.
        bool cached = false;
        uint32_t entryRandom = 0;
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
        uint64_t lineUnsure = 0;  // entries of the line, as bits by ply
        Pending linePending;
    };

    template <bool White, bool Maximizing>
    int32_t start(uint32_t ply, int32_t material, bool& kingCaptured);
    template <bool White, bool Maximizing>
    int32_t node(uint32_t ply, int32_t material, bool& kingCaptured);
    template <bool White, bool Maximizing>
    bool tryMove(uint32_t ply, int32_t material, MoveWord& move, int32_t entry, bool& kingCaptured,
                 Candidate& candidate);
    // The replies below a move, from the table or walked and stored.
    template <bool White, bool Maximizing>
    int32_t replies(uint32_t ply, int32_t material, bool& kingCaptured, Candidate& candidate);
    template <bool Maximizing>
    void consider(NodeBest& best, uint32_t ply, MoveWord move, const Candidate& candidate);
    // Walks the subtrees that the line arrays' notes name, from `ply`, where the
    // line starts, down.
    template <bool White, bool Maximizing>
    void walkPending(uint32_t ply, int32_t material, uint32_t writer);
    template <bool White, bool Maximizing>
    void walkAlongLine(uint32_t ply, int32_t material, uint32_t target);
    int32_t finishNode(const NodeBest& best, uint32_t ply);
    int32_t handOver(uint32_t ply, bool& kingCaptured);
    // The key of the node at `ply`, from the kept key (with `m_keyed`).
    uint64_t keyBelow(uint32_t ply, bool whiteMoves) const;
    node_key::Node nodeAt(uint32_t ply, bool whiteMoves) const;
    void checkKey(uint64_t key, const node_key::Node& node) const;
    // Starts the loads of the table's buckets for the children that the moves in
    // `entries` lead to, a guess of their keys that misses only what is rare (a
    // castling's corner piece, en passant, a promotion's kind, history room).
    template <bool White>
    void prefetchChildren(uint32_t ply, const ChessPiece& piece, const int32_t* entries,
                          int32_t count) const;
    static bool keptBelow(uint32_t ply, uint32_t depth) { return ply + 2 < depth; }
    // Line entries from `from` up to the depth, as bits.
    uint64_t linesFrom(uint32_t from) const;
    void noteWritten(uint32_t from) {
        if (from < m_lowestWritten) m_lowestWritten = from;
    }

    // Makes a generated move, as forwardMove would (tree_walk.cpp); returns the
    // material it gains for the mover, or -1 when it was refused. With `keep` the
    // kept key follows.
    template <bool White>
    int32_t make(MoveWord& move, int32_t entry, bool& kingCaptured, IdChange& change, bool keep);
    template <bool White>
    void rekey(const ChessPiece* const* touched);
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
    // The line entry of the deepest ply's last node with moves, chosen only when it
    // is read: most of those nodes' lines are never kept. Called on the board of that
    // node's parent or its own, by the parent when it keeps the line or ends (a node
    // without candidates leaves the entry for its own parent to copy), and by the
    // root, whose every line enters the best lines.
    void resolveLeaf();
    MoveWord finishLeafMove(MoveWord move) const;

    Searcher& m_searcher;
    Position& m_position;
    const uint32_t m_depth;
    const SearchRule m_rule;
    uint32_t m_random;
    uint32_t m_draws = 0;  // modulo 2^32, as the table keeps them
    MoveCount m_movesConsidered;
    uint64_t m_work = 0;  // as the searcher's
    TranspositionTable* m_table = nullptr;
    uint32_t m_keyParts;
    // The own words (node_key.h) of the current board, kept, when m_keyed, on the
    // moves to nodes that are looked up or have such nodes below them.
    uint64_t m_key = 0;
    bool m_keyed = false;
    bool m_checkKeys = false;
    bool m_roomMatters = false;
    bool m_census = false;  // walk_census.h
    // Line entries, as bits by ply, that may differ from the uncached walk's.
    uint64_t m_unsure = 0;
    bool m_unsureOutput = false;
    uint32_t m_lowestWritten = MAX_LINE;
    // The note of the line in the arrays, valid while m_lastWriter is the ply of the
    // node that wrote it: right after that node ended, as its parent considers it.
    Pending m_pending;
    uint32_t m_lastWriter = NO_WRITER;
    static constexpr uint32_t NO_WRITER = MAX_LINE;
    // Set once the searcher's stop flag was seen, or the hook took its last node;
    // every level then takes back its move and returns at once.
    bool m_stopped = false;
    // The hook's end is no stop: it is not reported as one.
    bool m_hookEnded = false;
    SubtreeHook* m_hook = nullptr;
    uint32_t m_hookPly = NO_HOOK;
    static constexpr uint32_t NO_HOOK = MAX_LINE;
    int8_t m_ids[SQUARE_COUNT];
    // The deepest ply's last node with moves, as scored (resolveLeaf); its ties point
    // into the reply cache or into the relisted moves here, which stay until the next
    // such node.
    struct OpenLeaf {
        LeafScorer::State state;
        const LeafScorer::TieRun* ties = nullptr;
        uint32_t random = 0;      // the random state after the node's draws
        uint32_t jail = NO_JAIL;  // the lowest free jail slot on its board, if it may capture
        uint32_t ply = 0;
        bool open = false;
    };
    OpenLeaf m_leaf;
    LeafScorer::TieRun m_leafTies[LeafScorer::MAX_TIE_RUNS];
    MoveWord m_leafMoves[LeafScorer::MAX_MOVES];
    // Filled for the side that moves at the deepest ply, by its parent; one such
    // parent runs at a time.
    ReplyCache m_replies;
};
