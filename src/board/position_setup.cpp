#include "board/position_setup.h"

#include <initializer_list>

#include "board/castling.h"
#include "board/start_layout.h"
#include "movegen/attacks.h"

namespace setup {

namespace {

constexpr int32_t KIND_COUNT = piece_id::BLACK_OFFSET;  // pawn .. king
constexpr int32_t NO_SLOT = -1;

// A colour's id of the white id `whiteId`.
constexpr int32_t ofColour(bool white, int32_t whiteId) {
    return white ? whiteId : whiteId + piece_id::BLACK_OFFSET;
}

// The king's start square for each way of castling, by colour.
constexpr Square kingHome(bool white) {
    return white ? sq::E1 : sq::E8;
}

constexpr int32_t pawnStartRank(bool white) {
    return white ? 1 : BOARD_EDGE - 2;
}

// How many pieces of each kind (indexed by white id) the slots hold at the start.
struct KindCounts {
    int32_t of[KIND_COUNT + 1] = {};
};

constexpr KindCounts startCounts() {
    KindCounts counts;
    for (int32_t slot = 0; slot < PIECES_PER_SIDE; ++slot)
        ++counts.of[start_layout::slotKind(true, slot)];
    return counts;
}
constexpr KindCounts START_COUNTS = startCounts();
static_assert(START_COUNTS.of[piece_id::WHITE_PAWN] == BOARD_EDGE, "eight pawn slots");

// The pawn whose double step the en passant square names, or NO_SQUARE when the
// square names none: it stands one rank beyond the square, seen from the side that
// stepped, and the square and the one the pawn came from are empty.
Square doubleStepper(const Description& position) {
    const Square target = position.enPassant;
    if (target < 0 || target >= SQUARE_COUNT) return NO_SQUARE;
    const bool stepperWhite = !position.whiteToMove;
    const int32_t passedRank = stepperWhite ? 2 : BOARD_EDGE - 3;
    if (rankOf(target) != passedRank) return NO_SQUARE;
    const int32_t direction = stepperWhite ? BOARD_EDGE : -BOARD_EDGE;
    const Square pawn = target + direction;
    const Square origin = target - direction;
    if (position.squares[pawn] != ofColour(stepperWhite, piece_id::WHITE_PAWN)) return NO_SQUARE;
    if (position.squares[target] != piece_id::EMPTY) return NO_SQUARE;
    if (position.squares[origin] != piece_id::EMPTY) return NO_SQUARE;
    return pawn;
}

// The castling rights whose king and rook stand on their home squares.
void effectiveRights(const Description& position, bool (&rights)[CASTLING_RIGHT_COUNT]) {
    for (int i = 0; i < CASTLING_RIGHT_COUNT; ++i)
        rights[i] = position.castling[i] && castlingPiecesAtHome(position, i);
}

Refusal checkSide(const Description& position, bool white) {
    KindCounts counts;
    int32_t total = 0;
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        const int32_t id = position.squares[square];
        if (id == piece_id::EMPTY || isWhiteId(id) != white) continue;
        ++counts.of[white ? id : id - piece_id::BLACK_OFFSET];
        ++total;
    }
    if (total > PIECES_PER_SIDE) return "more than 16 pieces of one side";
    if (counts.of[piece_id::WHITE_KING] == 0) return "a side has no king";
    if (counts.of[piece_id::WHITE_KING] > 1) return "a side has more than one king";
    int32_t beyondSlots = 0;
    for (int32_t kind = piece_id::WHITE_KNIGHT; kind <= piece_id::WHITE_KING; ++kind) {
        if (counts.of[kind] > START_COUNTS.of[kind]) {
            beyondSlots += counts.of[kind] - START_COUNTS.of[kind];
        }
    }
    if (counts.of[piece_id::WHITE_PAWN] + beyondSlots > START_COUNTS.of[piece_id::WHITE_PAWN]) {
        return "more pieces of a kind than the pawn slots leave room for";
    }
    return nullptr;
}

// The slots of one colour, filled with the squares of the pieces they get.
struct SlotPlan {
    Square square[PIECES_PER_SIDE];
    bool taken(int32_t slot) const { return square[slot] != NO_SQUARE; }
};

// The slot a piece of id `id` on `square` prefers after its own start square: a
// pawn the pawn slot of its file, a bishop the bishop slot of its square colour.
int32_t preferredSlot(bool white, int32_t id, Square square) {
    for (int32_t slot = 0; slot < PIECES_PER_SIDE; ++slot) {
        const Square start = start_layout::startSquare(white, slot);
        if (start_layout::slotKind(white, slot) != id) continue;
        if (id == ofColour(white, piece_id::WHITE_PAWN) && fileOf(start) == fileOf(square)) {
            return slot;
        }
        const bool bishop = id == ofColour(white, piece_id::WHITE_BISHOP);
        if (bishop &&
            (fileOf(start) + rankOf(start)) % 2 == (fileOf(square) + rankOf(square)) % 2) {
            return slot;
        }
    }
    return NO_SLOT;
}

// Gives every piece of one colour a slot, in four rounds: the slot it stands on the
// start square of; its preferred slot; any slot of its kind; any pawn slot. Pieces
// are taken from the colour's own back rank forwards, so a mirrored position gets
// mirrored slots. checkSide has made sure that every piece finds one.
SlotPlan planSlots(const Description& position, bool white) {
    SlotPlan plan;
    for (Square& square : plan.square)
        square = NO_SQUARE;
    bool placed[SQUARE_COUNT] = {};
    auto tryGive = [&](int32_t slot, Square square) {
        if (slot == NO_SLOT || plan.taken(slot) || placed[square]) return;
        plan.square[slot] = square;
        placed[square] = true;
    };
    const int32_t pawn = ofColour(white, piece_id::WHITE_PAWN);
    for (int round = 0; round < 4; ++round) {
        for (int32_t i = 0; i < SQUARE_COUNT; ++i) {
            const Square square = white ? i : SQUARE_COUNT - 1 - i;
            const int32_t id = position.squares[square];
            if (id == piece_id::EMPTY || isWhiteId(id) != white || placed[square]) continue;
            if (round == 1) {
                tryGive(preferredSlot(white, id, square), square);
                continue;
            }
            for (int32_t slot = 0; slot < PIECES_PER_SIDE && !placed[square]; ++slot) {
                const int32_t kind = start_layout::slotKind(white, slot);
                const bool fits =
                    round == 0   ? kind == id && start_layout::startSquare(white, slot) == square
                    : round == 2 ? kind == id
                                 : kind == pawn;
                if (fits) tryGive(slot, square);
            }
        }
    }
    return plan;
}

// Whether the piece on its slot's start square counts as unmoved: a king or a rook
// only with a castling right that needs it.
bool startsUnmoved(bool white, int32_t slot, int32_t pieceId, Square square,
                   const bool (&rights)[CASTLING_RIGHT_COUNT]) {
    const int32_t id = start_layout::slotKind(white, slot);
    if (id != pieceId || start_layout::startSquare(white, slot) != square) return false;
    const bool king = id == ofColour(white, piece_id::WHITE_KING);
    const bool rook = id == ofColour(white, piece_id::WHITE_ROOK);
    if (!king && !rook) return true;
    for (int i = 0; i < CASTLING_RIGHT_COUNT; ++i) {
        const CastlingRow& row = CASTLING_ROWS[i];
        if (rights[i] && row.white == white && (king || row.rookFrom == square)) return true;
    }
    return false;
}

// One move in the history, from `from` to where the piece stands, at `serial`.
void markMoved(ChessPiece& piece, Square from, int32_t serial) {
    piece.m_pos[0] = from;
    piece.m_nMoves = 1;
    piece.m_pos[1] = piece.m_curPos;
    piece.m_serial[1] = serial;
}

}  // namespace

bool castlingPiecesAtHome(const Description& position, int right) {
    const CastlingRow& row = CASTLING_ROWS[right];
    return position.squares[kingHome(row.white)] == ofColour(row.white, piece_id::WHITE_KING) &&
           position.squares[row.rookFrom] == ofColour(row.white, piece_id::WHITE_ROOK);
}

Description positionOf(const Position& board, bool whiteToMove) {
    Description position;
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        const ChessPiece* piece = board.m_board[square];
        position.squares[square] = static_cast<int8_t>(piece ? piece->m_type : piece_id::EMPTY);
    }
    position.whiteToMove = whiteToMove;
    return position;
}

namespace {

bool neverMoved(const Position& board, Square square, int32_t id) {
    const ChessPiece* piece = board.m_board[square];
    return piece != nullptr && piece->m_type == id && piece->m_nMoves == 0;
}

// The square a pawn of the side that moved last passed over with a double step that
// was the latest move; NO_SQUARE when there is none. A double step is a pawn's first
// move, so it is the first entry of its history.
Square latestDoubleStep(const Position& board, bool stepperWhite) {
    const ChessPiece* pawns = stepperWhite ? board.m_whitePieces : board.m_blackPieces;
    const int32_t pawnId = ofColour(stepperWhite, piece_id::WHITE_PAWN);
    for (int32_t slot = 0; slot < PIECES_PER_SIDE; ++slot) {
        const ChessPiece& pawn = pawns[slot];
        if (pawn.m_type != pawnId || pawn.m_nMoves != 1 || pawn.m_curPos < 0) continue;
        if (board.m_board[pawn.m_curPos] != &pawn) continue;  // taken
        if (pawn.m_serial[1] != board.m_moveSerial) continue;
        if (pawn.m_pos[1] - pawn.m_pos[0] == (stepperWhite ? 2 : -2) * BOARD_EDGE) {
            return (pawn.m_pos[0] + pawn.m_pos[1]) / 2;
        }
    }
    return NO_SQUARE;
}

}  // namespace

Description describePosition(const Position& board, bool whiteToMove) {
    Description position = positionOf(board, whiteToMove);
    for (int right = 0; right < CASTLING_RIGHT_COUNT; ++right) {
        const CastlingRow& row = CASTLING_ROWS[right];
        position.castling[right] =
            neverMoved(board, kingHome(row.white), ofColour(row.white, piece_id::WHITE_KING)) &&
            neverMoved(board, row.rookFrom, ofColour(row.white, piece_id::WHITE_ROOK));
    }
    position.enPassant = latestDoubleStep(board, !whiteToMove);
    return position;
}

namespace {

// Whether the king of the side not to move stands attacked: the side to move could
// take it, which no game reaches. checkSide has made sure each side has one king.
bool sideNotToMoveInCheck(const Description& position) {
    // The attack test reads only the kind of the piece on each square, so one piece
    // of each kind stands for all of that kind.
    ChessPiece kinds[piece_id::COUNT];
    for (int32_t id = piece_id::FIRST; id <= piece_id::LAST; ++id)
        kinds[id].m_type = id;
    ChessPiece* board[SQUARE_COUNT] = {};
    Square king = NO_SQUARE;
    const int32_t kingId = ofColour(!position.whiteToMove, piece_id::WHITE_KING);
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        const int32_t id = position.squares[square];
        if (id == piece_id::EMPTY) continue;
        board[square] = &kinds[id];
        if (id == kingId) king = square;
    }
    return isSquareAttacked(board, king, position.whiteToMove);
}

}  // namespace

Refusal checkPosition(const Description& position, Admit admit) {
    for (Square square = 0; square < SQUARE_COUNT; ++square) {
        const int32_t id = position.squares[square];
        if (id != piece_id::EMPTY && !isPieceId(id)) return "an unknown piece";
        const bool pawn = id == piece_id::WHITE_PAWN || id == piece_id::BLACK_PAWN;
        const int32_t rank = rankOf(square);
        if (pawn && (rank == 0 || rank == BOARD_EDGE - 1))
            return "a pawn on the first or last rank";
    }
    for (const bool white : {true, false}) {
        if (Refusal refusal = checkSide(position, white)) return refusal;
    }
    if (position.enPassant != NO_SQUARE && doubleStepper(position) == NO_SQUARE) {
        return "the en passant square names no pawn that has just double-stepped";
    }
    if (admit == Admit::GAME_POSITIONS && sideNotToMoveInCheck(position)) {
        return "the side not to move is in check";
    }
    return nullptr;
}

Refusal applyPosition(const Description& position, Position& board, Admit admit) {
    if (Refusal refusal = checkPosition(position, admit)) return refusal;
    bool rights[CASTLING_RIGHT_COUNT];
    effectiveRights(position, rights);
    const Square stepper = position.enPassant == NO_SQUARE ? NO_SQUARE : doubleStepper(position);

    SlotPlan plans[2];
    bool moved[2][PIECES_PER_SIDE] = {};
    bool anyMoved = false;  // apart from the double step
    for (const bool white : {true, false}) {
        SlotPlan& plan = plans[white ? 0 : 1];
        plan = planSlots(position, white);
        for (int32_t slot = 0; slot < PIECES_PER_SIDE; ++slot) {
            const Square square = plan.square[slot];
            if (square == NO_SQUARE || square == stepper) continue;
            const int32_t id = position.squares[square];
            const bool off = id == ofColour(white, piece_id::WHITE_PAWN)
                                 ? rankOf(square) != pawnStartRank(white)
                                 : !startsUnmoved(white, slot, id, square, rights);
            moved[white ? 0 : 1][slot] = off;
            anyMoved = anyMoved || off;
        }
    }
    // The pieces that have moved did so before the game began, all at one serial; the
    // double step, when there is one, is the latest move after them.
    const int32_t earlier = anyMoved ? 1 : 0;
    const int32_t latest = stepper == NO_SQUARE ? earlier : earlier + 1;

    board.startEmptyGame();
    for (const bool white : {true, false}) {
        const SlotPlan& plan = plans[white ? 0 : 1];
        ChessPiece* const set = white ? board.m_whitePieces : board.m_blackPieces;
        for (int32_t slot = 0; slot < PIECES_PER_SIDE; ++slot) {
            const Square square = plan.square[slot];
            if (square == NO_SQUARE) continue;  // a record never placed
            ChessPiece& piece = set[slot];
            piece.place(position.squares[square], square);
            board.m_board[square] = &piece;
            if (square == stepper) {
                markMoved(piece, square + (white ? -2 : 2) * BOARD_EDGE, latest);
            } else if (moved[white ? 0 : 1][slot]) {
                markMoved(piece, square, earlier);
            }
        }
    }
    board.m_moveSerial = latest;
    board.setPly(position.whiteToMove ? 0 : 1);
    return nullptr;
}

}  // namespace setup
