/*
 * Decides which moves are legal by trying them: a generated move is made on the board, the other
 * side's captures are asked for, and the move is taken back if the king could fall. makeIfLegal
 * holds that test, and choosing, listing and judging a move text all build on it. What depends on
 * the board before the move, such as the corner rook, is looked at first. The two check functions
 * hold an engine's move or result line against these answers and report through fuzzRequire.
 */
#include "full_rules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/castling.h"
#include "board/move_text.h"
#include "board/status.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "support/legal_moves.h"

namespace full_rules {

namespace {

bool hasKing(const Position& board, bool white) {
    const ChessPiece* set = sideOf(board, white);
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        if (set[i].m_alive && isKingId(set[i].m_type)) return true;
    }
    return false;
}

// Some move of `white` lands on `square` (which holds a piece, so pawns count by
// their captures).
bool canCaptureOn(const Position& board, bool white, Square square) {
    return anyGeneratedMove(board, white, [&](MoveWord move) { return moveDst(move) == square; });
}

// The pawn beside made the latest move of the board, and it was its double step.
bool followsDoubleStep(const Position& board, bool white, Square dst) {
    const ChessPiece* victim = board.m_board[Position::enPassantVictim(white, dst)];
    // Entry last - 1 is the square the piece left, so at least one move is needed; with exactly
    // one, entries 1 and 0 are compared.
    if (victim == nullptr || victim->m_nMoves < 1) return false;
    const int32_t last = victim->m_nMoves;
    return victim->m_serial[last] == board.m_moveSerial &&
           std::abs(victim->m_pos[last] - victim->m_pos[last - 1]) == 2 * BOARD_EDGE;
}

// The corner piece that castling moves is the mover's own rook.
bool rookInCorner(const Position& board, bool white, Square kingTo) {
    const CastlingRow* row = findCastlingRow(white, kingTo);
    const ChessPiece* rook = row != nullptr ? board.m_board[row->rookFrom] : nullptr;
    return rook != nullptr && rook->m_type == (white ? piece_id::WHITE_ROOK : piece_id::BLACK_ROOK);
}

}  // namespace

bool kingAttacked(const Position& board, bool white) {
    return hasKing(board, white) && canCaptureKing(board, !white);
}

bool positionIsLegal(const Position& board, bool whiteToMove) {
    // The side to move is passed as the capturer: with White to move, a White capture of Black's
    // king means Black left it open.
    return hasKing(board, true) && hasKing(board, false) && !canCaptureKing(board, whiteToMove);
}

bool makeIfLegal(Position& board, bool white, MoveWord& move) {
    QuietLog quiet(board);
    const bool castling = isCastlingMove(move);
    // Judged before the make, which moves king and rook off these squares; afterwards neither an
    // attack on the king's old square nor the corner rook could be seen.
    if (castling && (kingAttacked(board, white) || !rookInCorner(board, white, moveDst(move)))) {
        return false;
    }
    if (isEnPassantMove(move) && !followsDoubleStep(board, white, moveDst(move))) return false;
    bool kingCaptured = false;
    if (board.forwardMove(move, kingCaptured) < 0) return false;
    bool safe = !canCaptureKing(board, !white);
    if (safe && castling) {
        // The rook now stands on the square the king passed over.
        const CastlingRow* row = findCastlingRow(white, moveDst(move));
        safe = row != nullptr && !canCaptureOn(board, !white, row->rookTo);
    }
    // The word goes back as forwardMove left it, marks included, so the take-back matches the move
    // that was made.
    if (!safe) board.reverseMove(move);
    return safe;
}

bool makeChosen(Position& board, bool white, uint32_t choice, MoveWord& move) {
    uint32_t count = 0;
    // The count is never 0 right after the increment unless it wraps, so the callback keeps
    // answering false and the walk runs through all generated moves.
    anyGeneratedMove(board, white, [&](MoveWord) { return ++count == 0; });
    if (count == 0) return false;
    uint32_t seen = 0;
    anyGeneratedMove(board, white, [&](MoveWord generated) {
        // Both walks see the same board, so their order agrees: with 20 moves, choice 45 picks
        // index 5. The return above keeps the divisor from being 0.
        if (seen++ != choice % count) return false;
        move = generated;
        return true;
    });
    return makeIfLegal(board, white, move);
}

void listLegalMoves(Position& board, bool white, LegalMoves& out) {
    out.count = 0;
    // The words are gathered before one is tried, because makeIfLegal changes the board the
    // generator is walking. Answering true on a full array ends the walk before it could write
    // past the end.
    MoveWord generated[MAX_LEGAL_MOVES * 2];
    int32_t n = 0;
    anyGeneratedMove(board, white, [&](MoveWord move) {
        generated[n++] = move;
        return n == MAX_LEGAL_MOVES * 2;
    });
    for (int32_t i = 0; i < n && out.count < MAX_LEGAL_MOVES; ++i) {
        MoveWord move = generated[i];
        if (!makeIfLegal(board, white, move)) continue;
        LegalMove& legal = out.moves[out.count++];
        legal.word = move;
        std::snprintf(legal.text, sizeof legal.text, "%s", moveToText(move, false).c_str());
        QuietLog quiet(board);
        board.reverseMove(move);
    }
}

bool isLegalText(Position& board, bool white, const char* text) {
    MoveWord asked = 0;
    if (parseMoveText(text, asked) != MOVE_OK) return false;
    const size_t length = std::strlen(text);
    // A bare four-character text counts as asking for a queen, so e7e8 is judged like e7e8q. A
    // fifth character on a move that does not promote makes the text illegal.
    const char letter = length > 4 ? text[4] : 'q';
    bool legal = false;
    anyGeneratedMove(board, white, [&](MoveWord move) {
        if (moveSrc(move) != moveSrc(asked) || moveDst(move) != moveDst(asked)) return false;
        // The first move with these squares settles the answer. True ends the walk even when the
        // move is illegal, with the result still false, so the generator does not go on after the
        // board was touched.
        if (!makeIfLegal(board, white, move)) return true;
        const bool promotes = isPromotionMove(move);
        legal = promotes ? std::strchr(PROMOTION_LETTERS, letter) != nullptr : length == 4;
        QuietLog quiet(board);
        board.reverseMove(move);
        return true;
    });
    return legal;
}

void checkRecordedEngineMove(Position& board, bool white, const char* text) {
    const std::string move = text;
    // Must come before the take-back: it is the state that replaying the text has to reach again.
    const uint64_t after = gamePrint(board);
    fuzzRequire(board.takeBack(), "the engine's move was not recorded", move);
    if (!isLegalText(board, white, move.c_str())) {
        static LegalMoves legal;
        listLegalMoves(board, white, legal);
        char moves[MAX_LEGAL_MOVES * 8];
        legal.describe(moves, sizeof moves);
        fuzzRequire(false, "the engine's move is illegal",
                    move + inPosition(board, white) + "; legal:" + moves);
    }
    QuietLog quiet(board);
    fuzzRequire(board.userMove(move.c_str()) == MOVE_OK, "the engine's move was refused as text",
                move);
    fuzzRequire(gamePrint(board) == after, "the engine's move, made again, differs", move);
}

void checkNoMoveClaim(Position& board, bool white, bool claimsMate, const char* line) {
    if (!positionIsLegal(board, white)) return;
    static LegalMoves legal;
    listLegalMoves(board, white, legal);
    if (legal.count > 0) {
        fuzzRequire(false, "a result line while moves are left", line + inPosition(board, white));
    }
    // With no legal move left, only an attack on the king separates mate from stalemate, so one
    // comparison covers both claims.
    fuzzRequire(kingAttacked(board, white) == claimsMate,
                claimsMate ? "mate claimed, but the king is not attacked"
                           : "stalemate claimed, but the king is attacked",
                line + inPosition(board, white));
}

const LegalMove* LegalMoves::find(const char* text) const {
    for (int32_t i = 0; i < count; ++i) {
        if (std::strcmp(moves[i].text, text) == 0) return &moves[i];
    }
    return nullptr;
}

void LegalMoves::describe(char* out, size_t size) const {
    size_t used = 0;
    out[0] = '\0';
    for (int32_t i = 0; i < count && used < size; ++i) {
        // snprintf returns the length it wanted, not what fitted. With size 10 and 5 used, "
        // e7e8q" brings the sum to 11; the loop then ends before size - used could wrap, and the
        // text stays cut but terminated.
        const int written = std::snprintf(out + used, size - used, " %s", moves[i].text);
        if (written < 0) break;
        used += static_cast<size_t>(written);
    }
}

}  // namespace full_rules
