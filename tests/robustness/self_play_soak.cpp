/*
 * Plays the engine against itself ply by ply and holds each resulting position to the whole-board
 * checks, stopping at the first broken rule. A snapshot taken before each search shows what the
 * ply changed: one serial and a visible move, or nothing at all when the side had none. GameState
 * carries the turn, the idle streak and the pieces already probed between plies, while SoakResult
 * gathers the counts. Faults travel upwards as text, and an empty string lets the next check run.
 */
#include "robustness/self_play_soak.h"

#include "board/move_text.h"
#include "board/status.h"
#include "movegen/side_moves.h"
#include "robustness/board_consistency.h"

namespace {

constexpr int32_t ALL_PIECES = 2 * PIECES_PER_SIDE;
constexpr int32_t LAST_HISTORY_ENTRY = MAX_HISTORY - 1;

// A piece whose history is full must be refused every move it has, and each refusal
// must leave the game exactly as it was.
std::string checkFullPieceIsRefused(Position& board, ChessPiece& piece) {
    // A captured piece can also have a full history, but it has no move left to refuse.
    if (!piece.m_alive) return {};
    int32_t entries[MAX_DESTINATIONS];
    const int32_t count = listPieceMoves(piece, board.m_board, entries);
    for (int32_t e = 0; e < count; ++e) {
        const consistency::Snapshot before(board);
        MoveWord move = makeMoveWord(piece.m_curPos, entries[e]);
        bool kingCaptured = false;
        const int32_t status = board.forwardMove(move, kingCaptured);
        if (status != MOVE_ERR_OUT_OF_BOUNDS) {
            return "a move of a piece with a full history got status " + std::to_string(status) +
                   ": " + consistency::describePiece(piece);
        }
        if (consistency::Snapshot(board) != before || kingCaptured) {
            return "a refused move changed the game: " + consistency::describePiece(piece);
        }
    }
    return {};
}

// The engine's move: one more serial, the mover's own piece on the destination of
// the text it reports, and the source square left empty.
std::string checkEngineMove(const Engine& board, const consistency::Snapshot& before,
                            bool whiteMoved) {
    if (board.position().m_moveSerial != before.moveSerial + 1)
        return "the move serial did not rise by one";
    // The squares come from the reported text, so a wrong text is caught as well as a wrong move.
    MoveWord word = 0;
    if (parseMoveText(board.getMoveText(), word) != MOVE_OK) {
        return std::string("the engine reported the move text '") + board.getMoveText() + "'";
    }
    const ChessPiece* moved = board.position().m_board[moveDst(word)];
    // Only the colour is compared, not the kind, so a pawn that became a queen on this move
    // passes.
    if (moved == nullptr || moved->isWhite() != whiteMoved ||
        board.position().m_board[moveSrc(word)]) {
        return std::string("the board does not show the reported move ") + board.getMoveText();
    }
    return {};
}

struct GameState {
    int32_t ply = 0;
    int32_t idleTurns = 0;  // consecutive turns without a move
    // Indexed like pieceOfIndex, white records first; it keeps a full piece from being counted and
    // probed again on every later ply.
    bool fullSeen[ALL_PIECES] = {};
};

std::string playOnePly(Engine& board, const SoakPlan& plan, GameState& game, SoakResult& result) {
    board.position().setPly(game.ply);
    const consistency::Snapshot before(board.position());
    board.searcher().thinkSeeded(plan.seed + static_cast<uint32_t>(game.ply));
    if (board.isGameOver()) {
        ++result.noMoveTurns;
        ++game.idleTurns;
        if (consistency::Snapshot(board.position()) != before)
            return "a turn without a move changed the game";
    } else {
        ++result.movesPlayed;
        // Only passes in direct succession end the game, so any move restarts the streak, while
        // noMoveTurns keeps the total.
        game.idleTurns = 0;
        std::string fault = checkEngineMove(board, before, game.ply % 2 == 0);
        if (!fault.empty()) return fault;
    }
    std::string fault = consistency::checkBoard(board.position());
    for (int32_t i = 0; fault.empty() && i < ALL_PIECES; ++i) {
        ChessPiece& piece = pieceOfIndex(board.position(), i);
        if (game.fullSeen[i] || piece.m_nMoves != LAST_HISTORY_ENTRY) continue;
        game.fullSeen[i] = true;
        ++result.fullHistories;
        // The probe runs on the live game, so a refusal that left a trace would carry into the
        // next ply; its fault ends the game instead.
        fault = checkFullPieceIsRefused(board.position(), piece);
    }
    return fault;
}

int64_t lostKings(const Engine& board) {
    int64_t lost = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        for (const ChessPiece* set :
             {board.position().m_whitePieces, board.position().m_blackPieces}) {
            lost += isKingId(set[i].m_type) && !set[i].m_alive ? 1 : 0;
        }
    }
    return lost;
}

}  // namespace

SoakResult playSoakGame(Engine& board, const SoakPlan& plan) {
    board.newGame();
    return playSoakFromHere(board, plan);
}

SoakResult playSoakFromHere(Engine& board, const SoakPlan& plan) {
    SoakResult result;
    board.setMaxDepth(static_cast<int32_t>(plan.depth));
    // A refused depth shows only by reading it back; playing on would test another depth than the
    // plan names.
    if (board.getMaxDepth() != plan.depth) {
        result.fault = "the depth " + std::to_string(plan.depth) + " was refused";
        return result;
    }
    GameState game;
    // Two turns in a row without a move: neither side will ever move again.
    constexpr int32_t DEAD_END_TURNS = 2;
    // With 245 moves for White and no black pieces, idleTurns swings between 0 and 1 until White
    // is full. Black's pass after the last move makes it 1 and White's own pass makes it 2, after
    // 491 plies.
    while (result.plies < plan.maxPlies && game.idleTurns < DEAD_END_TURNS) {
        result.fault = playOnePly(board, plan, game, result);
        ++result.plies;
        if (!result.fault.empty()) {
            // The failing ply counts in result.plies but game.ply has not advanced, so a fault on
            // the first ply reads "ply 0" with plies at 1.
            result.fault = "ply " + std::to_string(game.ply) + ": " + result.fault;
            break;
        }
        ++game.ply;
    }
    result.deadEnd = game.idleTurns >= DEAD_END_TURNS;
    result.kingsLost = lostKings(board);
    return result;
}
