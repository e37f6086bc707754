#pragma once

#include <set>
#include <string>
#include <vector>

#include "search/engine.h"

// Comparing our legal moves with an outside referee's, and explaining every
// disagreement by one of the rule choices this engine makes on purpose.

// The ways our list may differ from the referee's, each a rule of this engine,
// and the one way that is a fault.
enum class Difference {
    CASTLING_OUT_OF_CHECK,   // we castle although the king stands attacked
    CASTLING_THROUGH_CHECK,  // we castle across an attacked square
    LATE_EN_PASSANT,         // we still take a pawn whose double step was not the last move
    UNDERPROMOTION,          // the referee also offers rook, bishop and knight
    UNEXPLAINED,
    COUNT
};

const char* differenceName(Difference kind);

// A legal move of ours with its UCI text: e7e8q for a promotion, which makes a queen.
struct LegalMove {
    MoveWord word;
    std::string text;
};

std::vector<LegalMove> quorvelLegalMoves(Position& board, bool white);

// Why a move we allow is missing from the referee's list.
Difference explainOursOnly(Position& board, bool white, MoveWord move);

// Why a move of the referee's is missing from our list.
Difference explainRefereeOnly(const std::string& uci, const std::set<std::string>& ours);

// The placement and side-to-move fields of the position's FEN, such as
// "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b".
std::string placementAndSide(const Position& board, bool white);
