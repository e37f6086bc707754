/*
 * Writes our legal moves as UCI text and finds the rule behind a move that only one of two lists
 * holds. A castling move of ours is tested for attacks on the king's way, an en passant capture by
 * its move serials, and a move of the referee's alone can only pass as an underpromotion. Whatever
 * fits none of these is UNEXPLAINED. The board handed in must be the position before the move, as
 * the explanations look up pieces and attacks there.
 */
#include "interop/rule_referee.h"

#include "board/castling.h"
#include "board/position_setup.h"
#include "support/legal_moves.h"

namespace {

constexpr const char* DIFFERENCE_NAMES[] = {
    "castling out of check",
    "castling through an attacked square",
    "en passant after the double step's turn",
    "promotion to a piece other than a queen",
    "UNEXPLAINED",
};
// This catches a kind added without a name, but not a wrong order: the names must follow the enum
// by hand.
static_assert(sizeof DIFFERENCE_NAMES / sizeof *DIFFERENCE_NAMES ==
              static_cast<size_t>(Difference::COUNT));

constexpr const char* UNDERPROMOTION_LETTERS = "rbn";
constexpr char QUEEN_LETTER = 'q';
constexpr size_t PROMOTION_TEXT_LENGTH = 5;

std::string squareText(Square square) {
    return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

bool isPawnId(int32_t id) {
    return id == piece_id::WHITE_PAWN || id == piece_id::BLACK_PAWN;
}

bool promotes(const ChessPiece& piece, Square dst) {
    const int32_t lastRank = piece.isWhite() ? BOARD_EDGE - 1 : 0;
    return isPawnId(piece.m_type) && rankOf(dst) == lastRank;
}

// Whether the side to move could have its king captured after `move`.
bool leavesKingAttacked(Position& board, bool white, MoveWord move) {
    bool kingCaptured = false;
    if (board.forwardMove(move, kingCaptured) < 0) return false;
    const bool attacked = canCaptureKing(board, !white);
    // The trial move has to be taken back, since the caller goes on using the same board.
    board.reverseMove(move);
    return attacked;
}

// Check is tested first, so it wins when the crossed square is attacked too. For e1g1, a black
// rook on e8 means out of check and one on f8 through check, while one on h8 attacks neither
// square and leaves the move unexplained.
Difference explainCastling(Position& board, bool white, MoveWord move) {
    if (canCaptureKing(board, !white)) return Difference::CASTLING_OUT_OF_CHECK;
    const CastlingRow* row = findCastlingRow(white, moveDst(move));
    if (row == nullptr) return Difference::UNEXPLAINED;
    // The square the king crosses is the one its rook lands on.
    const MoveWord step = makeMoveWord(moveSrc(move), row->rookTo);
    return leavesKingAttacked(board, white, step) ? Difference::CASTLING_THROUGH_CHECK
                                                  : Difference::UNEXPLAINED;
}

// Our en passant rule compares the victim's double step with the capturer's own
// last move; the usual rule allows the capture only right after the double step.
Difference explainEnPassant(const Position& board, bool white, MoveWord move) {
    // The victim stands one rank behind the target, seen from the capturer: d5 for White's e5d6.
    const Square victimSquare = moveDst(move) + (white ? -BOARD_EDGE : BOARD_EDGE);
    const ChessPiece* victim = board.m_board[victimSquare];
    const ChessPiece* capturer = board.m_board[moveSrc(move)];
    // A double step can only be a pawn's first move, so a victim that has moved twice cannot
    // qualify.
    if (victim == nullptr || capturer == nullptr || victim->m_nMoves != 1) {
        return Difference::UNEXPLAINED;
    }
    const int32_t doubleStep = victim->m_serial[1];
    const bool serialRuleHolds = doubleStep > capturer->m_serial[capturer->m_nMoves];
    // With the capturer's last move at serial 3 and the double step at 4, a game now at serial 6
    // makes the capture late; at serial 4 it is the ordinary capture and stays unexplained.
    const bool notTheLastMove = doubleStep < board.m_moveSerial;
    return serialRuleHolds && notTheLastMove ? Difference::LATE_EN_PASSANT
                                             : Difference::UNEXPLAINED;
}

}  // namespace

const char* differenceName(Difference kind) {
    return DIFFERENCE_NAMES[static_cast<int>(kind)];
}

std::vector<LegalMove> quorvelLegalMoves(Position& board, bool white) {
    std::vector<LegalMove> moves;
    for (const MoveWord word : legalMoves(board, white)) {
        const ChessPiece& piece = *board.m_board[moveSrc(word)];
        std::string text = squareText(moveSrc(word)) + squareText(moveDst(word));
        if (promotes(piece, moveDst(word))) text += QUEEN_LETTER;
        moves.push_back({word, text});
    }
    return moves;
}

Difference explainOursOnly(Position& board, bool white, MoveWord move) {
    if (isCastlingMove(move)) return explainCastling(board, white, move);
    if (isEnPassantMove(move)) return explainEnPassant(board, white, move);
    return Difference::UNEXPLAINED;
}

Difference explainRefereeOnly(const std::string& uci, const std::set<std::string>& ours) {
    // The length is tested first, so back() is never called on an empty text.
    const bool underpromotion =
        uci.size() == PROMOTION_TEXT_LENGTH &&
        std::string(UNDERPROMOTION_LETTERS).find(uci.back()) != std::string::npos;
    // Only a promotion that we offer as a queen is explained by the queen-only rule.
    if (underpromotion && ours.count(uci.substr(0, PROMOTION_TEXT_LENGTH - 1) + QUEEN_LETTER)) {
        return Difference::UNDERPROMOTION;
    }
    return Difference::UNEXPLAINED;
}

std::string placementAndSide(const Position& board, bool white) {
    const std::string fen = setup::fenOf(board, white);
    // Cuts at the second space, after the side to move, so the later FEN fields never count as a
    // difference between the boards.
    return fen.substr(0, fen.find(' ', fen.find(' ') + 1));
}
