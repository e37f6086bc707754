#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "generator_case.h"

// Whatever the position, a destination list keeps the contract the make-move code
// and the search rely on. Positions here are pieces dropped at random, not reached
// by play, so they also hold shapes a game never shows.

namespace {

constexpr int POSITIONS_PER_SEED = 2000;
constexpr int32_t UNWRITTEN = 0x7FFF;  // fills the list beyond what a generator may write
constexpr int32_t MAX_LISTED = 27;

struct Drawn {
    std::mt19937 rng;
    // Draws are taken from the raw engine, whose output the standard fixes.
    int32_t below(int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); }
};

// A king still counts as unmoved only on its start square: elsewhere its castling
// entry could repeat one of its steps, a shape no game reaches.
int32_t movesOf(int32_t id, Square square, Drawn& draw) {
    const int32_t nMoves = draw.below(3);
    if (id == piece_id::WHITE_KING && square != sq::E1) return std::max(nMoves, 1);
    if (id == piece_id::BLACK_KING && square != sq::E8) return std::max(nMoves, 1);
    return nMoves;
}

// Every other king, rook and pawn goes where castling and en passant can happen, so
// the flagged entries turn up often; NO_SQUARE leaves the square to chance.
Square favouriteSquare(int32_t id, Drawn& draw) {
    if (draw.below(2) == 0) return NO_SQUARE;
    const bool white = isWhiteId(id);
    switch (white ? id : id - piece_id::BLACK_OFFSET) {
        case piece_id::WHITE_KING:
            return white ? sq::E1 : sq::E8;
        case piece_id::WHITE_ROOK:
            if (draw.below(2) == 0) return white ? sq::A1 : sq::A8;
            return white ? sq::H1 : sq::H8;
        case piece_id::WHITE_PAWN:
            return squareAt(3 + draw.below(2), draw.below(BOARD_EDGE));
        default:
            return NO_SQUARE;
    }
}

// Up to 16 pieces a side of random kinds, each with 0 to 2 moves whose serials grow
// within the piece but interleave at random between pieces.
void dropRandomPieces(Position& board, Drawn& draw) {
    BoardBuilder builder(board);
    bool taken[SQUARE_COUNT] = {};
    for (const bool white : {true, false}) {
        const int32_t count = 1 + draw.below(PIECES_PER_SIDE);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t kind = piece_id::WHITE_PAWN + draw.below(6);
            const int32_t id = white ? kind : kind + piece_id::BLACK_OFFSET;
            Square square = favouriteSquare(id, draw);
            while (square == NO_SQUARE || taken[square])
                square = draw.below(SQUARE_COUNT);
            taken[square] = true;
            const std::string name = {static_cast<char>('a' + fileOf(square)),
                                      static_cast<char>('1' + rankOf(square))};
            const int32_t nMoves = movesOf(id, square, draw);
            ChessPiece& piece = builder.put(id, name.c_str(), nMoves);
            int32_t serial = draw.below(8);
            for (int32_t k = 1; k <= nMoves; ++k) {
                serial += 1 + draw.below(4);
                piece.m_serial[k] = serial;
            }
        }
    }
}

struct Seen {
    int64_t lists = 0;
    int64_t enPassant = 0;
    int64_t castling = 0;
};

bool isPawnId(int32_t id) {
    return id == piece_id::WHITE_PAWN || id == piece_id::BLACK_PAWN;
}

// Each entry: one byte, at most one flag, a square not listed before and not held by
// a friend; en passant only for a pawn onto an empty square, castling only for a king.
void checkEntries(const Position& board, const ChessPiece& piece, const int32_t* entries,
                  int32_t count, Seen& seen) {
    bool listedSquare[SQUARE_COUNT] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t entry = entries[i];
        const Square square = entry & ENTRY_SQUARE_MASK;
        const int32_t flags = entry & ENTRY_FLAGS;
        EXPECT_EQ(entry & ~0xFF, 0) << entry;
        EXPECT_NE(flags, ENTRY_FLAGS) << "both flags on " << entry;
        EXPECT_FALSE(listedSquare[square]) << "square listed twice: " << square;
        listedSquare[square] = true;
        const ChessPiece* occupant = board.m_board[square];
        if (occupant != nullptr) {
            EXPECT_NE(occupant->isWhite(), piece.isWhite()) << "friend's square " << square;
        }
        if (flags == ENTRY_EN_PASSANT) {
            EXPECT_TRUE(isPawnId(piece.m_type)) << entry;
            EXPECT_EQ(occupant, nullptr) << "en passant onto an occupied square " << square;
            ++seen.enPassant;
        }
        if (flags == ENTRY_CASTLING) {
            EXPECT_TRUE(isKingId(piece.m_type)) << entry;
            ++seen.castling;
        }
    }
}

// The list of one piece: its length, what lies beyond it, the board left alone, the
// entries themselves, and the same list when asked again.
void checkList(const Position& board, const ChessPiece& piece, Seen& seen) {
    int32_t entries[MAX_DESTINATIONS];
    std::fill(std::begin(entries), std::end(entries), UNWRITTEN);
    ChessPiece* before[SQUARE_COUNT];
    std::copy(std::begin(board.m_board), std::end(board.m_board), before);

    const MoveGenerator generator = moveGenerators[piece.m_type];
    const int32_t count = generator(piece, board.m_board, entries);
    const std::string listed = describeEntries(entries, std::max(count, 0));
    SCOPED_TRACE(testing::Message() << PIECE_CATALOGUE[piece.m_type].name << " on "
                                    << piece.m_curPos << ": " << listed);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, MAX_LISTED);
    if (isPawnId(piece.m_type)) {
        EXPECT_LE(count, 4);
    }
    if (isKingId(piece.m_type)) {
        EXPECT_LE(count, 10);
    }
    EXPECT_TRUE(std::all_of(std::begin(entries) + count, std::end(entries), [](int32_t entry) {
        return entry == UNWRITTEN;
    })) << "written past the count";
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(board.m_board)));
    checkEntries(board, piece, entries, count, seen);

    int32_t again[MAX_DESTINATIONS];
    ASSERT_EQ(generator(piece, board.m_board, again), count);
    EXPECT_EQ(describeEntries(again, count), listed);
    ++seen.lists;
}

class RandomPositions : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomPositions, EveryListKeepsTheGeneratorContract) {
    Drawn draw{std::mt19937(GetParam())};
    Seen seen;
    for (int position = 0; position < POSITIONS_PER_SEED; ++position) {
        Position board;
        dropRandomPieces(board, draw);
        for (const ChessPiece* piece : board.m_board) {
            if (piece == nullptr) continue;
            checkList(board, *piece, seen);
            if (HasFailure()) return;  // the first bad list says enough
        }
    }
    // The flagged rules are reached too, not only plain steps.
    EXPECT_GT(seen.enPassant, 0);
    EXPECT_GT(seen.castling, 0);
    RecordProperty("lists", std::to_string(seen.lists));
    RecordProperty("enPassant", std::to_string(seen.enPassant));
    RecordProperty("castling", std::to_string(seen.castling));
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomPositions, testing::Values(1u, 7u, 42u, 1234u, 99991u));

}  // namespace
