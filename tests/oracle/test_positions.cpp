#include "oracle/test_positions.h"

#include <sstream>

#include "board/position_setup.h"
#include "board/status.h"
#include "support/board_builder.h"

namespace oracle {

namespace {

using namespace piece_id;

// A pawn of each side one step from promoting, with pieces to take on the squares
// it can promote on.
void buildPromotions(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "h1", 1, 1);
    b.put(WHITE_PAWN, "e7", 5, 9);
    b.put(WHITE_ROOK, "a1");
    b.put(WHITE_BISHOP, "c1");
    b.put(WHITE_PAWN, "g2");
    b.put(WHITE_KNIGHT, "c3", 2, 4);
    b.put(BLACK_KING, "h8", 1, 2);
    b.put(BLACK_ROOK, "d8", 1, 3);
    b.put(BLACK_PAWN, "b2", 5, 10);
    b.put(BLACK_PAWN, "h6", 1, 5);
    b.put(BLACK_KNIGHT, "f6", 1, 6);
}

// White's pawn on e5 waits for a black pawn to step past it; both kings may castle.
void buildPassantAndCastling(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "e1");
    b.put(WHITE_ROOK, "h1");
    b.put(WHITE_ROOK, "a1");
    b.put(WHITE_PAWN, "e5", 2, 2);
    b.put(WHITE_PAWN, "b5", 2, 4);
    b.put(WHITE_PAWN, "h2");
    b.put(BLACK_KING, "e8");
    b.put(BLACK_ROOK, "a8");
    b.put(BLACK_ROOK, "h8");
    b.put(BLACK_PAWN, "d7");
    b.put(BLACK_PAWN, "f7");
    b.put(BLACK_PAWN, "c7");
    b.put(BLACK_PAWN, "a7");
}

// A black pawn on d4 beside white pawns that have just double-stepped.
void buildBlackPassant(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "g1", 1, 1);
    b.put(WHITE_PAWN, "c4", 1, 7);
    b.put(WHITE_PAWN, "e4", 1, 8);
    b.put(WHITE_QUEEN, "d1", 0);
    b.put(BLACK_KING, "g8", 1, 2);
    b.put(BLACK_PAWN, "d4", 2, 6);
    b.put(BLACK_BISHOP, "b6", 1, 3);
    b.put(BLACK_QUEEN, "d8");
}

// The black king stands in the open: the first capture can take it.
void buildKingEnPrise(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "e1");
    b.put(WHITE_QUEEN, "d1");
    b.put(WHITE_KNIGHT, "f3", 1, 1);
    b.put(BLACK_KING, "d6", 3, 4);
    b.put(BLACK_ROOK, "h8");
    b.put(BLACK_PAWN, "e5", 1, 2);
}

// Black to move has only king moves, all of them into the queen's reach.
void buildStalemate(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "c6", 3, 5);
    b.put(WHITE_QUEEN, "b6", 2, 6);
    b.put(BLACK_KING, "a8", 1, 1);
}

// A rook and queen mate in a few moves, so reply nodes run out of candidates and
// the line arrays keep older entries.
void buildMateNet(Position& board) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "g1", 1, 1);
    b.put(WHITE_ROOK, "a1", 1, 3);
    b.put(WHITE_QUEEN, "d2", 1, 5);
    b.put(WHITE_PAWN, "f2");
    b.put(WHITE_PAWN, "g2");
    b.put(WHITE_PAWN, "h2");
    b.put(BLACK_KING, "g8", 1, 2);
    b.put(BLACK_PAWN, "f7");
    b.put(BLACK_PAWN, "g7");
    b.put(BLACK_PAWN, "h7");
    b.put(BLACK_ROOK, "e8", 1, 4);
    b.put(BLACK_KNIGHT, "c6", 1, 6);
}

// A knight one move short of a full history and a bishop with a full one: the
// bishop can never move, the knight only once per line.
void buildFullHistory(Position& board) {
    buildHistoryBoard(board, MAX_HISTORY - 2, MAX_HISTORY - 1, MAX_HISTORY - 2);
}

}  // namespace

void buildHistoryBoard(Position& board, int32_t knightMoves, int32_t bishopMoves,
                       int32_t rookMoves) {
    BoardBuilder b(board);
    b.put(WHITE_KING, "e1", 1, 1);
    b.put(WHITE_KNIGHT, "d4", knightMoves, 240);
    b.put(WHITE_BISHOP, "c1", bishopMoves, 241);
    b.put(WHITE_PAWN, "a2");
    b.put(BLACK_KING, "e8", 1, 2);
    b.put(BLACK_PAWN, "a7");
    b.put(BLACK_KNIGHT, "b8");
    b.put(BLACK_ROOK, "h5", rookMoves, 242);
}

int32_t countMoves(const char* moves) {
    std::istringstream in(moves);
    std::string move;
    int32_t count = 0;
    while (in >> move)
        ++count;
    return count;
}

std::string setUp(Position& board, const TestPosition& position) {
    if (position.fen != nullptr) {
        // Some of the sparse boards leave a king for the side to move to take.
        if (setup::Refusal refusal = setup::loadFen(position.fen, board, setup::Admit::ANY_HELD)) {
            return std::string("FEN refused: ") + refusal;
        }
    } else if (position.build != nullptr) {
        position.build(board);
    } else {
        board.newGame();
        std::istringstream in(position.moves);
        std::string move;
        while (in >> move) {
            if (board.userMove(move.c_str()) != MOVE_OK) return "move " + move + " refused";
        }
    }
    board.setPly(position.ply);
    return {};
}

const std::vector<TestPosition>& testPositions() {
    static const std::vector<TestPosition> positions = {
        {"start, White", "", nullptr, 0},
        {"start, Black", "", nullptr, 1},
        {"after e4", "e2e4", nullptr, 1},
        {"open game, both may castle king side", "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", nullptr, 6},
        {"queen's pawn, both may castle queen side", "d2d4 d7d5 c1f4 c8f5 b1c3 b8c6 d1d2 d8d7",
         nullptr, 8},
        {"en passant for White", "e2e4 a7a6 e4e5 d7d5", nullptr, 4},
        {"en passant for Black", "a2a3 d7d5 a3a4 d5d4 e2e4", nullptr, 5},
        {"mate on f7 for White", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6", nullptr, 6},
        {"White mated", "f2f3 e7e5 g2g4 d8h4", nullptr, 4},
        {"Spanish middlegame",
         "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5 a4b3 d7d6 c2c3 e8g8", nullptr,
         16},
        {"Sicilian with exchanges",
         "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6 c1e3 e7e5 d4b3 c8e6 f2f3 b8d7", nullptr,
         16},
        {"queen's gambit, Black to move",
         "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7 e2e3 e8g8 g1f3 b8d7 a1c1 c7c6 f1d3 d5c4 d3c4",
         nullptr, 17},
        {"promotions, White", nullptr, buildPromotions, 0},
        {"promotions, Black", nullptr, buildPromotions, 1},
        {"en passant and castling, Black", nullptr, buildPassantAndCastling, 1},
        {"en passant and castling, White", nullptr, buildPassantAndCastling, 0},
        {"black pawn between two that double-stepped", nullptr, buildBlackPassant, 1},
        {"black king en prise", nullptr, buildKingEnPrise, 0},
        {"stalemated Black", nullptr, buildStalemate, 1},
        {"mate net, White", nullptr, buildMateNet, 0},
        {"mate net, Black", nullptr, buildMateNet, 1},
        {"full histories, White", nullptr, buildFullHistory, 0},
        {"full histories, Black", nullptr, buildFullHistory, 1},
        // Set up: promoted pieces in pawn slots, castling rights, an en passant square.
        {"set up, extra queens and knights", nullptr, nullptr, 0,
         "2n1k3/1P3n2/8/3q4/8/2N5/Q4PP1/QN2K2R w K - 0 1"},
        {"set up, en passant and castling for Black", nullptr, nullptr, 1,
         "r3k2r/p6p/8/8/3pP3/8/P6P/R3K2R b KQkq e3 0 1"},
        {"set up, en passant for White, no castling", nullptr, nullptr, 0,
         "r3k2r/8/8/2pP4/8/8/8/R3K2R w - c6 0 1"},
        // Mates in one, two and three moves; the deeper ones only a deeper search
        // sees. A queen that can stalemate instead of winning.
        {"mate in one on the back rank", nullptr, nullptr, 0,
         "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"},
        {"mate in one for Black", nullptr, nullptr, 1, "7k/8/8/8/8/7r/6r1/K7 b - - 0 1"},
        {"mate in two with two rooks", nullptr, nullptr, 0, "7k/8/8/8/8/8/R7/1R4K1 w - - 0 1"},
        {"mate in three with king and rook", nullptr, nullptr, 0, "8/k7/8/2K5/8/8/8/7R w - - 0 1"},
        {"a queen that must free the stalemated king", nullptr, nullptr, 0,
         "7k/8/6Q1/8/8/8/8/K7 w - - 0 1"},
    };
    return positions;
}

const std::vector<TestPosition>& positionsUnderBothRules() {
    static const std::vector<TestPosition> positions = [] {
        static std::vector<std::string> leafNames;
        const std::vector<TestPosition>& lineSum = testPositions();
        leafNames.reserve(lineSum.size());
        std::vector<TestPosition> both = lineSum;
        for (TestPosition position : lineSum) {
            leafNames.push_back(std::string("leaf rule, ") + position.name);
            position.name = leafNames.back().c_str();
            position.rule = SearchRule::LEAF;
            both.push_back(position);
        }
        return both;
    }();
    return positions;
}

}  // namespace oracle
