#include "board/engine_check.h"
#include "board/position_make.h"
#include "movegen/destinations.h"
#include "movegen/generator_common.h"
#include "search/id_board.h"
#include "search/leaf_scorer.h"
#include "search/reply_cache.h"
#include "search/search_scores.h"
#include "search/tree_walk.h"
#include "search/walk_census.h"

namespace {

// A pawn one step from the far rank promotes with every move it has.
template <bool White>
int32_t promotionGainOf(const ChessPiece& piece) {
    constexpr int32_t LAST_BUT_ONE_RANK = White ? BOARD_EDGE - 2 : 1;
    constexpr int32_t PAWN = White ? piece_id::WHITE_PAWN : piece_id::BLACK_PAWN;
    const bool promoting = piece.m_type == PAWN && rankOf(piece.m_curPos) == LAST_BUT_ONE_RANK;
    return promoting ? PROMOTION_GAIN : 0;
}

uint32_t sourceBits(const ChessPiece& piece) {
    return static_cast<uint32_t>(piece.m_curPos) << move_bits::SRC_SHIFT;
}

}  // namespace

template <bool White>
void TreeWalk::cacheReplies() {
    const ChessPiece* const side = White ? m_position.m_whitePieces : m_position.m_blackPieces;
    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        const ChessPiece& piece = side[index];
        CachedMoves& slot = m_replies.pieces[index];
        // A captured piece stays captured below the node. A piece whose history is
        // full is listed afresh every time, so that its moves are refused one by one.
        if (!piece.m_alive) {
            slot.clear(0);
            continue;
        }
        if (!piece.hasHistoryRoom()) {
            slot.clear(EVERY_SQUARE);
            continue;
        }
        slot.clear(squareBit(piece.m_curPos));
        const RecordingBoard view{IdBoard{m_ids, m_position.m_board}, &slot.examined};
        MoveListSink sink{slot.moves, slot.gains, sourceBits(piece), promotionGainOf<White>(piece)};
        destinations::anyPiece<White>(piece, view, sink);
        slot.count = sink.count;
        m_work += static_cast<uint64_t>(sink.count);
        slot.collectMaxMoves();
    }
    m_replies.index();
}

// The moves of the piece at `index` on the current board, into `moves` and `gains`;
// returns how many are to be scored. A piece whose history is full has every move
// counted and refused, quietly.
template <bool White>
int32_t TreeWalk::listAfresh(int32_t index, MoveWord* moves, int32_t* gains) {
    const ChessPiece& piece = (White ? m_position.m_whitePieces : m_position.m_blackPieces)[index];
    if (!piece.m_alive) return 0;
    MoveListSink sink{moves, gains, sourceBits(piece), promotionGainOf<White>(piece)};
    destinations::anyPiece<White>(piece, IdBoard{m_ids, m_position.m_board}, sink);
    m_work += static_cast<uint64_t>(sink.count);
    if (piece.hasHistoryRoom()) return sink.count;
    m_movesConsidered += static_cast<uint64_t>(sink.count);
    if (m_census) walk_census::add(m_depth - 1, static_cast<uint64_t>(sink.count));
    return 0;
}

// Scores the cached pieces from `from` up to `to`: as the cache's own scoring went,
// when they start from the same best gain, else piece by piece.
void TreeWalk::scoreCached(LeafScorer& scorer, int32_t from, int32_t to) const {
    if (from >= to) return;
    const LeafScorer::State& before = from == 0 ? m_replies.start : m_replies.after[from - 1];
    if (scorer.replay(before, m_replies.after[to - 1], m_replies.runs)) return;
    for (int32_t index = from; index < to; ++index)
        scorer.addCached(m_replies.pieces[index]);
}

// Scores the node with the pieces in `relist` listed afresh into `moves` and
// `gains`, the others from the cache.
template <bool White>
LeafScorer::State TreeWalk::scoreRelisting(uint32_t relist, LeafScorer::TieRun* ties,
                                           MoveWord* moves, int32_t* gains) {
    LeafScorer scorer(ties);
    int32_t listed = 0;
    int32_t next = 0;  // the first piece not scored yet
    // Bit by bit: a node relists one or two pieces, at bits that vary from move to move.
    for (uint32_t rest = relist; rest != 0; rest &= rest - 1) {
        const int32_t index = __builtin_ctz(rest);
        scoreCached(scorer, next, index);
        const int32_t count = listAfresh<White>(index, moves + listed, gains + listed);
        scorer.addMoves(moves + listed, gains + listed, count);
        listed += count;
        next = index + 1;
    }
    scoreCached(scorer, next, PIECES_PER_SIDE);
    return scorer.state();
}

template <bool White, bool Maximizing>
int32_t TreeWalk::frontier(uint32_t ply, int32_t material, bool& kingCaptured, uint32_t relist) {
    int32_t gains[LeafScorer::MAX_MOVES];
    // Without relisted pieces the cache's own scoring is the node's.
    const bool cachedOnly = relist == 0;
    const LeafScorer::State result =
        cachedOnly ? m_replies.after[PIECES_PER_SIDE - 1]
                   : scoreRelisting<White>(relist, m_leafTies, m_leafMoves, gains);
    m_movesConsidered += static_cast<uint64_t>(result.count);
    if (m_census) walk_census::add(ply, static_cast<uint64_t>(result.count));
    if (LeafScorer::kingTaken(result)) kingCaptured = true;
    m_random = TieBreakRandom::advance(m_random, static_cast<uint32_t>(result.draws));
    m_draws += static_cast<uint32_t>(result.draws);
    if (result.count == 0) return m_searcher.noCandidateValue(ply, White, Maximizing);
    const int32_t gained = Maximizing ? material + result.bestGain : material - result.bestGain;
    const int32_t best = staticScore(gained, Maximizing, ply);
    // Only a capture takes a jail slot; a promotion alone gains something too.
    const uint32_t jail = result.bestGain > 0 ? m_position.lowestFreeJailSlot() : NO_JAIL;
    // Field by field: a whole new record would be built on the stack and copied, in
    // stores of other widths than its loads.
    m_leaf.state = result;
    m_leaf.ties = cachedOnly ? m_replies.runs : m_leafTies;
    m_leaf.random = m_random;
    m_leaf.jail = jail;
    m_leaf.ply = ply;
    m_leaf.open = true;
    m_searcher.m_pvScores[ply] = best;
    m_unsure &= ~(uint64_t{1} << ply);
    m_pending = Pending{};
    m_lastWriter = ply;
    noteWritten(ply);
    return valueWithoutReplies(m_rule, best, gained);
}

void TreeWalk::resolveLeaf() {
    if (!m_leaf.open) return;
    m_leaf.open = false;
    const MoveWord move = LeafScorer::chosen(m_leaf.state, m_leaf.ties, m_leaf.random);
    m_searcher.m_pvMoves[m_leaf.ply] = finishLeafMove(move);
}

namespace {

static_assert(CAPTURE_GAIN.of[piece_id::EMPTY] == 0 && CAPTURE_GAIN.of[piece_id::WHITE_PAWN] > 0 &&
                  CAPTURE_GAIN.of[piece_id::BLACK_PAWN] > 0,
              "a move gains more than its promotion exactly when it takes a piece");

}  // namespace

// The word as making and taking back the move leaves it: a capture on the
// destination keeps the jail slot the captured piece went to, an en passant capture
// (onto an empty square) ends with none, and a promotion carries its marker. Asked on
// the board of the leaf's parent, whose mover's square holds the same piece and whose
// destination may not: the move's gain says whether it takes a piece there.
MoveWord TreeWalk::finishLeafMove(MoveWord move) const {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const bool promotes = Position::promotes(m_ids[src], dst);
    const int32_t taken = m_leaf.state.bestGain - (promotes ? PROMOTION_GAIN : 0);
    uint32_t jail = NO_JAIL;
    if (taken > 0 && !isEnPassantMove(move)) {
        jail = m_leaf.jail;
        CHESSBOARD_CHECK(jail < JAIL_SIZE, "i < 32");
    }
    move = withJail(move, jail);
    if (promotes) move = withPromotion(move);
    return move;
}

// The walk's other plies call these for both colours and roles.
template void TreeWalk::cacheReplies<true>();
template void TreeWalk::cacheReplies<false>();
template int32_t TreeWalk::frontier<true, true>(uint32_t, int32_t, bool&, uint32_t);
template int32_t TreeWalk::frontier<true, false>(uint32_t, int32_t, bool&, uint32_t);
template int32_t TreeWalk::frontier<false, true>(uint32_t, int32_t, bool&, uint32_t);
template int32_t TreeWalk::frontier<false, false>(uint32_t, int32_t, bool&, uint32_t);
