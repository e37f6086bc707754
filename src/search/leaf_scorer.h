#pragma once

#include <cstdint>

#include "board/chesspiece.h"
#include "board/move_word.h"
#include "search/cached_moves.h"
#include "search/search_scores.h"
#include "search/tie_break_random.h"

// The moves of a node at the deepest ply have no replies, so their value is their
// static score: the node's material plus or minus what the move takes (a queen's
// worth less a pawn's more for a promotion). All of them share the node's material,
// so the node keeps the move that takes the most, whichever side it plays for, and
// the comparisons come out as those of the values would.
//
// Every move that takes as much as the best so far draws for the best place, so the
// node's draws are its ties, and which move wins depends only on the draws of the
// ties with the node's final best gain, which come last. The scorer counts the
// draws and keeps those last ties; chosen() looks at their draws from the last one
// back and stops at the first that takes the place.
//
// The best move is kept as source and destination entry only; the jail slot and the
// promotion marker that making it would write are added at the end of the node
// (TreeWalk::finishLeafMove).
class LeafScorer {
  public:
    // A node lists at most 16 pieces' moves, 27 each at the most.
    static constexpr int32_t MAX_MOVES = 512;

    // Moves of equal gain that follow each other, as they were scored. They stay
    // where they are until the node ends.
    struct TieRun {
        const MoveWord* moves;
        int32_t count;
    };
    // Every move is a run of its own at worst, and a cached piece adds one run.
    static constexpr int32_t MAX_TIE_RUNS = MAX_MOVES + 16;

    // Where scoring stands after some pieces. The current ties are the runs from
    // tiesBegin to tiesEnd.
    struct State {
        int32_t bestGain = INT32_MIN;  // below every gain: no move yet
        MoveWord first = 0;            // the move that first took bestGain
        int32_t count = 0;             // destinations listed
        int32_t draws = 0;             // draws the node makes, one per tie
        int32_t tiesBegin = 0;
        int32_t tiesEnd = 0;
    };

    // Room the node gives the scorer for its tie runs, kept apart from it so that
    // the scorer's few counters can stay in registers.
    explicit LeafScorer(TieRun* ties) : m_ties(ties) {}

    // One piece's moves in order with their gains.
    void addMoves(const MoveWord* moves, const int32_t* gains, int32_t count) {
        for (int32_t e = 0; e < count; ++e)
            score(&moves[e], gains[e]);
    }

    // A piece's destinations from the reply cache. A piece that takes less than the
    // best so far changes nothing but the count; one whose best takes as much only
    // adds its ties.
    void addCached(const CachedMoves& piece) {
        if (piece.count == 0) return;
        if (piece.maxGain > m_state.bestGain) {
            addMoves(piece.moves, piece.gains, piece.count);
            return;
        }
        m_state.count += piece.count;
        if (piece.maxGain == m_state.bestGain) {
            m_state.draws += piece.maxCount;
            m_ties[m_state.tiesEnd++] = {piece.maxMoves, piece.maxCount};
        }
    }

    // Pieces scored before, by another scorer, from the same best gain: they do
    // again what they did then, which took that scorer from `before` to `after`
    // with the tie runs `runs`. Returns false, doing nothing, when the best gain
    // differs now.
    bool replay(const State& before, const State& after, const TieRun* runs) {
        if (m_state.bestGain != before.bestGain) return false;
        m_state.count += after.count - before.count;
        m_state.draws += after.draws - before.draws;
        int32_t from = before.tiesEnd;
        if (after.bestGain != before.bestGain) {
            m_state.bestGain = after.bestGain;
            m_state.first = after.first;
            m_state.tiesBegin = m_state.tiesEnd;
            from = after.tiesBegin;
        }
        for (int32_t t = from; t < after.tiesEnd; ++t)
            m_ties[m_state.tiesEnd++] = runs[t];
        return true;
    }

    State state() const { return m_state; }

    // A king outweighs everything else a move can take together with a promotion,
    // so some move took a king exactly when the best one did.
    static bool kingTaken(const State& state) {
        return state.count > 0 && state.bestGain >= CAPTURE_GAIN.of[piece_id::WHITE_KING];
    }

    // The move the node keeps, once the random state has moved on by the node's
    // draws to `last`: the last tie whose draw takes the best place, or else the first
    // best move. The draws before the last are found by stepping the generator back,
    // one multiply each.
    static MoveWord chosen(const State& state, const TieRun* ties, uint32_t last) {
        uint32_t drawn = last;
        for (int32_t t = state.tiesEnd - 1; t >= state.tiesBegin; --t) {
            for (int32_t i = ties[t].count - 1; i >= 0; --i) {
                if (tieTakesBest(TieBreakRandom::drawOf(drawn))) return ties[t].moves[i];
                drawn = TieBreakRandom::stepBack(drawn);
            }
        }
        return state.first;
    }

  private:
    static_assert(CAPTURE_GAIN.of[piece_id::WHITE_KING] >
                      CAPTURE_GAIN.of[piece_id::WHITE_QUEEN] + PROMOTION_GAIN,
                  "a king capture must stand out by its gain");

    void score(const MoveWord* move, int32_t gain) {
        ++m_state.count;
        if (gain > m_state.bestGain) {
            m_state.bestGain = gain;
            m_state.first = *move;
            m_state.tiesBegin = m_state.tiesEnd;
        } else if (gain == m_state.bestGain) {
            ++m_state.draws;
            m_ties[m_state.tiesEnd++] = {move, 1};
        }
    }

    State m_state;
    TieRun* m_ties;
};
