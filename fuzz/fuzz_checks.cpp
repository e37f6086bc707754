#include "fuzz_checks.h"

consistency::Snapshot markGame(const ChessBoard& board) {
    return consistency::Snapshot(board);
}

bool gameUnchanged(const consistency::Snapshot& mark, const ChessBoard& board) {
    return consistency::Snapshot(board) == mark;
}

std::string boardFault(const ChessBoard& board) {
    return consistency::checkBoard(board);
}
