#pragma once

// The distinct-node bound of a search: the tree the engine's walk goes through
// without a table, each node counted once under the engine's own node identity
// (search/node_key.h), with the moves generated there. A walk that met every
// repeated node for free would generate just these; the benchmark sets the walk's
// own counts (search/walk_census.h) against them, ply by ply.

#include <cstdint>
#include <vector>

#include "board/position.h"
#include "movegen/side_moves.h"
#include "search/node_key.h"
#include "search/search_line.h"

struct PlyCensus {
    uint64_t distinct = 0;  // nodes
    uint64_t moves = 0;     // generated at those nodes
};

// A set of 64-bit keys, open addressing, growing by doubling; 0 stands for an empty
// slot, so key 0 is kept as 1 (one more collision among 2^64).
class KeySet {
  public:
    // True when the key was not in the set yet.
    bool insert(uint64_t key) {
        if (key == 0) key = 1;
        if (2 * (m_count + 1) > m_slots.size()) grow();
        if (!place(m_slots, key)) return false;
        ++m_count;
        return true;
    }

  private:
    static bool place(std::vector<uint64_t>& slots, uint64_t key) {
        const size_t mask = slots.size() - 1;
        for (size_t i = key & mask;; i = (i + 1) & mask) {
            if (slots[i] == key) return false;
            if (slots[i] == 0) {
                slots[i] = key;
                return true;
            }
        }
    }
    void grow() {
        std::vector<uint64_t> bigger(m_slots.empty() ? 1024 : 2 * m_slots.size(), 0);
        for (const uint64_t key : m_slots) {
            if (key != 0) place(bigger, key);
        }
        m_slots.swap(bigger);
    }
    std::vector<uint64_t> m_slots;
    size_t m_count = 0;
};

// Walks the tree below `board` to `depth`, as the search from ply 0 would with the
// side to move maximised for, counting each distinct node of each ply once and going
// below it once. With `deepestToo` false the deepest ply's nodes are counted below
// each distinct parent instead, as a walk that caches every ply but the deepest
// meets them: the deepest ply holds most of the nodes, and a set of them gigabytes.
class DistinctNodes {
  public:
    DistinctNodes(Position& board, uint32_t depth, bool leafRule, bool deepestToo)
        : m_board(board),
          m_depth(depth),
          m_leafRule(leafRule),
          m_setPlies(deepestToo ? depth : depth - 1),
          m_seen(depth),
          m_plies(depth) {}

    const std::vector<PlyCensus>& count() {
        const bool white = m_board.m_gamePly % 2 == 0;
        visit(0, white, white);
        return m_plies;
    }

  private:
    void visit(uint32_t ply, bool whiteMoves, bool whiteMaximized) {
        if (ply < m_setPlies) {
            const node_key::Node node{m_depth - ply, ply, whiteMoves, whiteMaximized, m_leafRule};
            const uint64_t key = node_key::keyOf(m_board.m_whitePieces, m_board.m_blackPieces,
                                                 m_board.m_board, node);
            if (!m_seen[ply].insert(key)) return;
        }
        PlyCensus& census = m_plies[ply];
        ++census.distinct;
        const ChessPiece* side = whiteMoves ? m_board.m_whitePieces : m_board.m_blackPieces;
        visitSideMoves(side, m_board.m_board,
                       [&](const ChessPiece& piece, const int32_t* entries, int32_t count) {
                           census.moves += static_cast<uint64_t>(count);
                           if (ply + 1 == m_depth || !piece.hasHistoryRoom()) return false;
                           const Square from = piece.m_curPos;
                           for (int32_t e = 0; e < count; ++e) {
                               MoveWord move = makeMoveWord(from, entries[e]);
                               bool kingCaptured = false;
                               if (m_board.forwardMove(move, kingCaptured) < 0) continue;
                               visit(ply + 1, !whiteMoves, whiteMaximized);
                               m_board.reverseMove(move);
                           }
                           return false;
                       });
    }

    Position& m_board;
    const uint32_t m_depth;
    const bool m_leafRule;
    const uint32_t m_setPlies;  // the plies whose nodes are told apart
    std::vector<KeySet> m_seen;
    std::vector<PlyCensus> m_plies;
};
