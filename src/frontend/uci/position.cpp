/*
 * Carries out a position command in two stages: the text is split into a start and a list of
 * moves, then the start is set up and the moves are played in order. The whole setup runs on the
 * scratch board first, and the game's board is touched only once every step has held there.
 */
#include "frontend/uci/position.h"

#include <vector>

#include "board/position_setup.h"
#include "board/quiet_log.h"
#include "board/status.h"
#include "frontend/coordinate_moves.h"
#include "frontend/line_words.h"

namespace {

// The moves are views into the command's text, which must outlive the request; the fen is a copy,
// because its words are joined again by single blanks.
struct PositionRequest {
    bool fromFen = false;
    std::string fen;
    std::vector<std::string_view> moves;
};

bool readRequest(std::string_view text, PositionRequest& request, std::string& reason) {
    LineWords words(text);
    std::string_view word;
    if (!words.next(word)) {
        reason = "position needs startpos or fen";
        return false;
    }
    if (word == "fen") {
        request.fromFen = true;
        // Every word before "moves" joins the fen, however many there are; loadFen judges the
        // result.
        while (words.next(word) && word != "moves") {
            if (!request.fen.empty()) request.fen += ' ';
            request.fen.append(word);
        }
    } else if (word == "startpos") {
        if (words.next(word) && word != "moves") {
            reason = "unknown word in position: " + std::string(word);
            return false;
        }
    } else {
        reason = "unknown word in position: " + std::string(word);
        return false;
    }
    // The word is "moves" only if a branch above stopped on it; otherwise the text ended without a
    // move list.
    if (word != "moves") return true;
    while (words.next(word))
        request.moves.push_back(word);
    return true;
}

bool setUpStart(Position& board, const PositionRequest& request, std::string& reason) {
    if (!request.fromFen) {
        board.newGame();
        return true;
    }
    // A refusal tests true and is itself the text of the reason.
    if (setup::Refusal refusal = setup::loadFen(request.fen.c_str(), board)) {
        reason = std::string("fen refused: ") + refusal;
        return false;
    }
    return true;
}

bool setUp(Position& board, const PositionRequest& request, std::string& reason) {
    if (!setUpStart(board, request, reason)) return false;
    // Each move is read on the board its predecessors left, so it must be played before the next
    // is read: in "e2e4 e7e5" the second is read with Black to move.
    for (const std::string_view text : request.moves) {
        MoveWord move = 0;
        if (!readCoordinateMove(board, board.whiteToMove(), text, UCI_MOVES, move, reason))
            return false;
        if (board.playMove(move) != MOVE_OK) {
            reason = "illegal move: " + std::string(text);
            return false;
        }
    }
    return true;
}

}  // namespace

bool applyPositionCommand(Position& board, Position& scratch, std::string_view text,
                          std::string& reason) {
    PositionRequest request;
    if (!readRequest(text, request, reason)) return false;
    // A refused step is the interface's news, in `reason`, and not the log's.
    const QuietLog quiet(scratch);
    // Until this has succeeded only scratch has changed, possibly part way through the moves.
    if (!setUp(scratch, request, reason)) return false;
    // The same steps that held on the scratch board hold here.
    std::string unused;
    setUp(board, request, unused);
    return true;
}
