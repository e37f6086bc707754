#include "search/tree_walk.h"

#include "board/castling.h"
#include "board/engine_check.h"
#include "board/position_make.h"
#include "movegen/destinations.h"
#include "movegen/generator_common.h"
#include "search/id_board.h"
#include "search/node_key.h"
#include "search/search_scores.h"
#include "search/searcher.h"
#include "search/walk_census.h"

namespace {

// Below this a subtree costs less to walk than to look up and store.
constexpr uint32_t SMALLEST_CACHED_REMAINING = 2;

}  // namespace

TreeWalk::TreeWalk(Searcher& searcher, bool cached)
    : m_searcher(searcher),
      m_position(searcher.m_position),
      m_depth(searcher.m_maxDepth),
      m_rule(searcher.m_rule),
      m_random(searcher.m_random.state()),
      m_keyParts(node_key::partsInUse()) {
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        const ChessPiece* piece = m_position.m_board[square];
        m_ids[square] = static_cast<int8_t>(piece ? piece->m_type : piece_id::EMPTY);
    }
    TranspositionTable& table = searcher.table();
    if (cached && table.enabled() && !searcher.hasMoveBudget() &&
        node_key::keysHold(m_position.m_whitePieces, m_position.m_blackPieces,
                           m_position.m_moveSerial)) {
        m_table = &table;
    }
#ifdef NDEBUG
    m_checkKeys = node_key::checkingKeys();
#else
    m_checkKeys = true;
#endif
    m_keyed = m_table != nullptr || m_checkKeys;
    m_census = walk_census::running();
    m_roomMatters =
        !node_key::roomNeverMatters(m_position.m_whitePieces, m_position.m_blackPieces, m_depth);
}

TreeWalk::TreeWalk(Searcher& searcher, SubtreeHook& hook) : TreeWalk(searcher, false) {
    m_hook = &hook;
    m_hookPly = hook.ply();
}

int32_t TreeWalk::run(bool& kingCaptured) {
    const uint32_t ply = m_searcher.m_searchPly;
    const bool white = ((static_cast<uint32_t>(m_position.m_gamePly) + ply) & 1u) == 0;
    const bool maximizing = white == m_searcher.m_whiteToMove;
    const int32_t material = m_searcher.material();
    if (m_keyed)
        m_key = node_key::ownWords(m_position.m_whitePieces, m_position.m_blackPieces, m_keyParts);
    const int32_t result = white ? (maximizing ? start<true, true>(ply, material, kingCaptured)
                                               : start<true, false>(ply, material, kingCaptured))
                                 : (maximizing ? start<false, true>(ply, material, kingCaptured)
                                               : start<false, false>(ply, material, kingCaptured));
    m_searcher.m_random.seed(m_random);
    m_searcher.m_movesConsidered += m_movesConsidered;
    m_searcher.m_work += m_work;
    m_searcher.m_stopped = m_stopped && !m_hookEnded;
    if (m_unsure & linesFrom(ply == 0 ? 1 : ply)) m_unsureOutput = true;
    return result;
}

uint64_t TreeWalk::linesFrom(uint32_t from) const {
    const uint64_t upToDepth = (uint64_t{1} << m_depth) - 1;
    return from >= m_depth ? 0 : upToDepth & ~((uint64_t{1} << from) - 1);
}

node_key::Node TreeWalk::nodeAt(uint32_t ply, bool whiteMoves) const {
    return {m_depth - ply, ply, whiteMoves, m_searcher.m_whiteToMove, m_rule == SearchRule::LEAF};
}

// The kept words plus those that depend on more than a piece's own state: they are
// rare, and cheaper to find than to follow.
uint64_t TreeWalk::keyBelow(uint32_t ply, bool whiteMoves) const {
    const node_key::Node node = nodeAt(ply, whiteMoves);
    const ChessPiece* const white = m_position.m_whitePieces;
    const ChessPiece* const black = m_position.m_blackPieces;
    uint64_t key = m_key ^ node_key::passantWords(white, black, m_position.m_board, m_keyParts) ^
                   node_key::contextWord(node, m_keyParts);
    if (m_roomMatters) key ^= node_key::roomWords(white, black, node.remaining, m_keyParts);
    if (m_checkKeys) checkKey(key, node);
    return key;
}

void TreeWalk::checkKey(uint64_t key, const node_key::Node& node) const {
    const uint64_t full = node_key::keyOf(m_position.m_whitePieces, m_position.m_blackPieces,
                                          m_position.m_board, node, m_keyParts);
    node_key::noteKeyCheck(key != full);
#ifndef NDEBUG
    ENGINE_CHECK_IN("tree walk", key == full, "kept key == full key");
#endif
}

namespace {

template <bool White>
int32_t slotOf(const Position& board, const ChessPiece* piece) {
    const ChessPiece* const set = White ? board.m_whitePieces : board.m_blackPieces;
    return (White ? 0 : PIECES_PER_SIDE) + static_cast<int32_t>(piece - set);
}

}  // namespace

template <bool White>
void TreeWalk::prefetchChildren(uint32_t ply, const ChessPiece& piece, const int32_t* entries,
                                int32_t count) const {
    const int32_t slot = slotOf<White>(m_position, &piece);
    const uint64_t base = m_key ^ node_key::ownWord(piece, slot, m_keyParts) ^
                          node_key::contextWord(nodeAt(ply + 1, !White), m_keyParts);
    for (int32_t e = 0; e < count; ++e) {
        const Square dst = entries[e] & ENTRY_SQUARE_MASK;
        uint64_t guess = base ^ node_key::placementWord(slot, piece.m_type, dst, m_keyParts);
        if (const ChessPiece* captured = m_position.m_board[dst]) {
            guess ^= node_key::ownWord(*captured, slotOf<!White>(m_position, captured), m_keyParts);
        }
        m_table->prefetch(guess);
    }
}

// The own words of the pieces a move touches, before it and again after it: the
// mover, what it captures and a castling's corner piece.
template <bool White>
void TreeWalk::rekey(const ChessPiece* const* touched) {
    if (touched[0] != nullptr)
        m_key ^= node_key::ownWord(*touched[0], slotOf<White>(m_position, touched[0]), m_keyParts);
    if (touched[1] != nullptr)
        m_key ^= node_key::ownWord(*touched[1], slotOf<!White>(m_position, touched[1]), m_keyParts);
    if (touched[2] != nullptr)
        m_key ^= node_key::ownWord(*touched[2], slotOf<White>(m_position, touched[2]), m_keyParts);
}

// The walk's make and take-back: the position's own mechanics for a listed move,
// without asking the generator again, plus the walk's id copy of the squares kept
// in step and the material the move gains. A move of a piece whose history is full
// is refused, as forwardMove would, but without its diagnostic: in a long game the
// search would write one for every move of every frozen piece.

// The castling a made move performed, going by its word's flag, or null.
template <bool White>
inline const CastlingRow* TreeWalk::castlingOf(MoveWord move) {
    return isCastlingMove(move) ? findCastlingRow(White, moveDst(move)) : nullptr;
}

template <bool White>
inline int32_t TreeWalk::make(MoveWord& move, int32_t entry, bool& kingCaptured, IdChange& change,
                              bool keep) {
    Position& board = m_position;
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const int32_t flags = entry & ENTRY_FLAGS;
    if (board.historyBlocks(*board.m_board[src], flags, dst)) return -1;

    change.mover = m_ids[src];
    change.captured = m_ids[dst];
    change.squares = squareBit(src) | squareBit(dst);
    int32_t gain = CAPTURE_GAIN.of[change.captured];
    const Square victim = Position::enPassantVictim(White, dst);
    if (flags & ENTRY_EN_PASSANT) gain += CAPTURE_GAIN.of[m_ids[victim]];

    change.key = m_key;
    if (keep) {
        const CastlingRow* row = (flags & ENTRY_CASTLING) ? findCastlingRow(White, dst) : nullptr;
        const ChessPiece* touched[] = {board.m_board[src], board.m_board[dst],
                                       row != nullptr ? board.m_board[row->rookFrom] : nullptr};
        if (flags & ENTRY_EN_PASSANT) touched[1] = board.m_board[victim];
        rekey<White>(touched);
        board.applyListedMove<false>(move, flags, kingCaptured);
        rekey<White>(touched);
    } else {
        board.applyListedMove<false>(move, flags, kingCaptured);
    }

    m_ids[src] = piece_id::EMPTY;
    m_ids[dst] = static_cast<int8_t>(board.m_board[dst]->m_type);
    if (m_ids[dst] != change.mover) gain += PROMOTION_GAIN;
    if (const CastlingRow* castling = castlingOf<White>(move)) {
        m_ids[castling->rookTo] = m_ids[castling->rookFrom];
        m_ids[castling->rookFrom] = piece_id::EMPTY;
        change.squares |= squareBit(castling->rookFrom) | squareBit(castling->rookTo);
    }
    if (flags & ENTRY_EN_PASSANT) {
        m_ids[victim] = piece_id::EMPTY;
        change.squares |= squareBit(victim);
    }
    return gain;
}

template <bool White>
inline void TreeWalk::unmake(MoveWord& move, const IdChange& change) {
    const Square src = moveSrc(move);
    const Square dst = moveDst(move);
    const bool enPassant = isEnPassantMove(move);
    m_position.takeBackMove<false>(move);
    m_key = change.key;

    m_ids[src] = change.mover;
    m_ids[dst] = change.captured;
    if (const CastlingRow* castling = castlingOf<White>(move)) {
        m_ids[castling->rookFrom] = m_ids[castling->rookTo];
        m_ids[castling->rookTo] = piece_id::EMPTY;
    }
    if (enPassant) {
        m_ids[Position::enPassantVictim(White, dst)] =
            White ? piece_id::BLACK_PAWN : piece_id::WHITE_PAWN;
    }
}

namespace {

constexpr uint32_t ALL_PIECES = (1u << PIECES_PER_SIDE) - 1;

}  // namespace

// The root always makes its moves: every candidate there enters the best lines with
// its full move word. Below it a search can start at the deepest ply, where every
// piece is listed afresh.
template <bool White, bool Maximizing>
int32_t TreeWalk::start(uint32_t ply, int32_t material, bool& kingCaptured) {
    if (ply + 1 == m_depth && ply != 0) {
        const int32_t value = frontier<White, Maximizing>(ply, material, kingCaptured, ALL_PIECES);
        resolveLeaf();
        return value;
    }
    const int32_t result = node<White, Maximizing>(ply, material, kingCaptured);
    if (ply != 0 && !m_stopped) walkPending<White, Maximizing>(ply, material, ply);
    return result;
}

template <bool White, bool Maximizing>
int32_t TreeWalk::node(uint32_t ply, int32_t material, bool& kingCaptured) {
    ChessPiece* const side = White ? m_position.m_whitePieces : m_position.m_blackPieces;
    // Polled once per node above the deepest ply: a relaxed load per few dozen
    // leaves costs nothing measurable.
    if (m_searcher.stopRequested(m_movesConsidered)) m_stopped = true;
    if (m_stopped) return 0;
    const IdBoard view{m_ids, m_position.m_board};
    if (ply + 2 == m_depth) cacheReplies<!White>();
    if (m_checkKeys) static_cast<void>(keyBelow(ply, White));
    const bool childrenLooked = m_table != nullptr && ply >= 1 && keptBelow(ply, m_depth);

    NodeBest best(Maximizing);
    uint32_t rootMoves = 0;
    int32_t entries[MAX_DESTINATIONS];
    for (int32_t index = 0; index < PIECES_PER_SIDE; ++index) {
        const ChessPiece& piece = side[index];
        if (!piece.m_alive) continue;
        EntryList list{entries};
        destinations::anyPiece<White>(piece, view, list);
        if (childrenLooked) prefetchChildren<White>(ply, piece, entries, list.count);
        if (m_census) walk_census::add(ply, static_cast<uint64_t>(list.count));
        m_movesConsidered += static_cast<uint64_t>(list.count);
        m_work += static_cast<uint64_t>(list.count);
        const Square from = piece.m_curPos;
        for (int32_t e = 0; e < list.count; ++e) {
            MoveWord move = makeMoveWord(from, entries[e]);
            // The move the engine plays must also pass an interface's stricter rules;
            // the others at the root are searched in full and then dropped.
            const bool playable = ply != 0 || !m_searcher.refusedAtRoot(move);
            if (ply == 0) m_searcher.m_progressNotes->note(move, ++rootMoves);
            Candidate candidate;
            const bool tried = tryMove<White, Maximizing>(ply, material, move, entries[e],
                                                          kingCaptured, candidate);
            // The move is taken back already; a stop leaves the node's result
            // unspecified, but the lines written so far stand.
            if (m_stopped) {
                resolveLeaf();
                return 0;
            }
            if (ply == 0) resolveLeaf();
            if (ply == 0 && m_lastWriter == 1) {
                // The root move's line is complete, whether the move is a candidate
                // or dropped: the subtrees it notes are walked down from it, and
                // only a candidate leaves its move in the arrays.
                const MoveWord before = m_searcher.m_pvMoves[0];
                m_searcher.m_pvMoves[0] = move;
                walkPending<White, Maximizing>(0, material, 1);
                if (m_stopped) return 0;
                if (!tried || !playable) m_searcher.m_pvMoves[0] = before;
            }
            if (!tried || !playable) continue;
            consider<Maximizing>(best, ply, move, candidate);
            if (ply == 0) {
                // The root's moves are always walked, so the lines below them stand
                // in the arrays; they enter the best lines when the value beats the last.
                const bool enters =
                    candidate.value > m_searcher.m_bestLines[m_searcher.m_nBestLines - 1]->score;
                if (enters && (m_unsure & linesFrom(1))) m_unsureOutput = true;
                m_searcher.updateBestLines(move, candidate.score, candidate.value);
            }
        }
    }
    if (ply == 0 && best.lineUnsure != 0) m_unsureOutput = true;
    // Without candidates the deepest entry stays as the last leaf wrote it; with them
    // the best line replaces it.
    if (foundNoCandidate(best.value)) resolveLeaf();
    m_leaf.open = false;
    if (foundNoCandidate(best.value) && ply != 0) {
        return m_searcher.noCandidateValue(ply, White, Maximizing);
    }
    return finishNode(best, ply);
}

// Makes the move, searches the replies and takes it back. False when the move was
// refused or a reply captured the mover's king; otherwise `candidate` holds its
// static score and value.
template <bool White, bool Maximizing>
bool TreeWalk::tryMove(uint32_t ply, int32_t material, MoveWord& move, int32_t entry,
                       bool& kingCaptured, Candidate& candidate) {
    IdChange change;
    m_lastWriter = NO_WRITER;
    const int32_t gain = make<White>(move, entry, kingCaptured, change, keptBelow(ply, m_depth));
    if (gain < 0) return false;
    const int32_t after = Maximizing ? material + gain : material - gain;
    candidate.score = staticScore(after, Maximizing, ply);
    candidate.value = valueWithoutReplies(m_rule, candidate.score, after);
    bool replyCapturedKing = false;
    if (ply + 2 == m_depth) {
        const uint32_t relist = m_replies.watching(change.squares);
        const int32_t value =
            frontier<!White, !Maximizing>(ply + 1, after, replyCapturedKing, relist);
        candidate.value = valueWithReplies(m_rule, candidate.score, value);
    } else if (ply + 1 < m_depth) {
        const int32_t value =
            replies<!White, !Maximizing>(ply + 1, after, replyCapturedKing, candidate);
        candidate.value = valueWithReplies(m_rule, candidate.score, value);
    }
    unmake<White>(move, change);
    return !replyCapturedKing;
}

// The node at `ply`, below the move just made. The root's replies are always walked:
// their lines go straight into the best lines.
template <bool White, bool Maximizing>
int32_t TreeWalk::replies(uint32_t ply, int32_t material, bool& kingCaptured,
                          Candidate& candidate) {
    if (ply == m_hookPly) return handOver(ply, kingCaptured);
    const uint32_t remaining = m_depth - ply;
    const bool looked = m_table != nullptr && ply >= 2 && remaining >= SMALLEST_CACHED_REMAINING;
    if (!looked) return node<White, Maximizing>(ply, material, kingCaptured);
    const uint64_t key = keyBelow(ply, White);
    SubtreeSummary summary;
    if (m_table->probe(key, summary)) {
        candidate.cached = true;
        candidate.entryRandom = m_random;
        m_random = TieBreakRandom::jump(m_random, summary.draws);
        m_draws += summary.draws;
        m_movesConsidered += summary.moves;
        ++m_work;
        if (summary.kingCaptured) kingCaptured = true;
        m_unsure |= linesFrom(summary.firstWritten);
        noteWritten(summary.firstWritten);
        return summary.value;
    }
    const uint32_t draws = m_draws;
    // The subtree counts from 0, so that its own count is exact even where the sum
    // it joins stays at the limit.
    const MoveCount moves = m_movesConsidered;
    m_movesConsidered = 0;
    const uint32_t lowest = m_lowestWritten;
    m_lowestWritten = MAX_LINE;
    bool captured = false;
    summary.value = node<White, Maximizing>(ply, material, captured);
    summary.draws = m_draws - draws;
    summary.moves = m_movesConsidered;
    m_movesConsidered += moves;
    summary.kingCaptured = captured;
    summary.firstWritten = m_lowestWritten;
    if (captured) kingCaptured = true;
    noteWritten(lowest);
    if (!m_stopped) m_table->store(key, remaining, summary);
    return summary.value;
}

// The node at the hook's ply goes to the hook, with the searcher as a search of
// that node would find it: at that ply, with the walk's random state. What the hook
// draws and counts becomes the walk's. Its draws are not added up, as only the
// table needs them and a walk with a hook has none.
int32_t TreeWalk::handOver(uint32_t ply, bool& kingCaptured) {
    const uint32_t above = m_searcher.m_searchPly;
    const MoveCount moves = m_searcher.m_movesConsidered;
    m_searcher.m_movesConsidered = 0;
    m_searcher.m_searchPly = ply;
    m_searcher.m_random.seed(m_random);
    const int32_t value = m_hook->subtree(m_searcher, kingCaptured);
    m_random = m_searcher.m_random.state();
    m_movesConsidered += m_searcher.m_movesConsidered;
    m_searcher.m_movesConsidered = moves;
    m_searcher.m_searchPly = above;
    if (m_searcher.m_stopped) {
        m_stopped = true;
    } else if (m_hook->walkEnded()) {
        m_stopped = true;
        m_hookEnded = true;
    }
    return value;
}

// While the node at `writer` has just written the line in the arrays, which starts
// at `ply` below the current position, and its note names a subtree: that subtree is
// walked again from its random state, following the line's moves down to it. What it
// writes replaces the unsure entries; its own line may note a deeper subtree. The
// arrays are not as they stood at its entry, so entries it only copies stay unsure.
template <bool White, bool Maximizing>
void TreeWalk::walkPending(uint32_t ply, int32_t material, uint32_t writer) {
    while (m_lastWriter == writer && m_pending.ply != Pending::NONE && !m_stopped) {
        const Pending pending = m_pending;
        const uint32_t random = m_random;
        const uint32_t draws = m_draws;
        const MoveCount moves = m_movesConsidered;
        const uint32_t lowest = m_lowestWritten;
        m_random = pending.random;
        m_unsure |= linesFrom(pending.ply);
        m_lastWriter = NO_WRITER;
        walkAlongLine<White, Maximizing>(ply, material, pending.ply);
        m_random = random;
        m_draws = draws;
        m_movesConsidered = moves;
        m_lowestWritten = lowest;
        writer = pending.ply;
    }
}

template <bool White, bool Maximizing>
void TreeWalk::walkAlongLine(uint32_t ply, int32_t material, uint32_t target) {
    const MoveWord word = m_searcher.m_pvMoves[ply];
    const int32_t entry = moveEntry(word);
    MoveWord move = makeMoveWord(moveSrc(word), entry);
    bool ignored = false;
    IdChange change{};
    // The line's moves were made on the way to it, so they are made again; a refusal
    // would leave the entries unsure.
    const int32_t gain = make<White>(move, entry, ignored, change, keptBelow(ply, m_depth));
    if (gain < 0) return;
    const int32_t after = Maximizing ? material + gain : material - gain;
    if (ply + 1 == target) {
        node<!White, !Maximizing>(target, after, ignored);
    } else {
        walkAlongLine<!White, !Maximizing>(ply + 1, after, target);
    }
    unmake<White>(move, change);
}

// A candidate takes the best place when it is better, or equal and wins its draw;
// either way the node's own line entry shows the best so far.
template <bool Maximizing>
void TreeWalk::consider(NodeBest& best, uint32_t ply, MoveWord move, const Candidate& candidate) {
    const int32_t value = candidate.value;
    bool takes = Maximizing ? value > best.value : value < best.value;
    if (!takes && value == best.value) {
        m_random = TieBreakRandom::step(m_random);
        ++m_draws;
        takes = tieTakesBest(TieBreakRandom::drawOf(m_random));
    }
    if (takes) {
        resolveLeaf();
        best.value = value;
        best.move = move;
        best.score = candidate.score;
        for (uint32_t i = ply + 1; i < m_depth; ++i) {
            best.lineMoves[i] = m_searcher.m_pvMoves[i];
            best.lineScores[i] = m_searcher.m_pvScores[i];
        }
        best.lineUnsure = m_unsure & linesFrom(ply + 1);
        if (candidate.cached) {
            best.linePending = {ply + 1, candidate.entryRandom};
        } else {
            best.linePending = m_lastWriter == ply + 1 ? m_pending : Pending{};
        }
    }
    best.lineMoves[ply] = best.move;
    best.lineScores[ply] = best.score;
}

// The root returns its move; below it a node hands its line up through the line
// arrays and returns its value. A node without candidates leaves them alone.
int32_t TreeWalk::finishNode(const NodeBest& best, uint32_t ply) {
    if (foundNoCandidate(best.value)) {
        if (ply == 0) m_searcher.m_gameOver = true;
        return 0;
    }
    if (ply == 0) {
        m_searcher.keepChosenLine(best.value, best.lineMoves, best.lineScores);
        return static_cast<int32_t>(best.move);
    }
    for (uint32_t i = ply; i < m_depth; ++i) {
        m_searcher.m_pvMoves[i] = best.lineMoves[i];
        m_searcher.m_pvScores[i] = best.lineScores[i];
    }
    m_unsure = (m_unsure & ~linesFrom(ply)) | best.lineUnsure;
    m_pending = best.linePending;
    m_lastWriter = ply;
    noteWritten(ply);
    return best.value;
}
