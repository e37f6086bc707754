/*
 * Compares the piece catalogue with a table written out by hand, then checks how names are stored
 * and how the fields of a row are laid out. A row's position is its id in both tables, so a
 * reordered row shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "board/chesspiece.h"

namespace {

// Has no id field, because the index in EXPECTED_ROWS stands for it.
struct CatalogueRow {
    int32_t value;
    uint8_t isWhite;
    char symbol;
    const char* name;
};

// Indexed by piece id, as the engine indexes the catalogue.
const CatalogueRow EXPECTED_ROWS[] = {
    {0, 1, '.', "Empty"},        {1, 1, 'P', "White Pawn"}, {3, 1, 'N', "White Knight"},
    {3, 1, 'B', "White Bishop"}, {5, 1, 'R', "White Rook"}, {9, 1, 'Q', "White Queen"},
    {655, 1, 'K', "White King"}, {1, 0, 'p', "Black Pawn"}, {3, 0, 'n', "Black Knight"},
    {3, 0, 'b', "Black Bishop"}, {5, 0, 'r', "Black Rook"}, {9, 0, 'q', "Black Queen"},
    {655, 0, 'k', "Black King"},
};

TEST(PieceCatalogue, HoldsThirteenRowsInIdOrder) {
    // Has to stop the test on a mismatch, since the loop reads 13 rows from both tables.
    ASSERT_EQ(sizeof PIECE_CATALOGUE / sizeof PIECE_CATALOGUE[0], 13u);
    for (int32_t id = 0; id < 13; ++id) {
        SCOPED_TRACE(id);
        const PieceInfo& row = PIECE_CATALOGUE[id];
        const CatalogueRow& want = EXPECTED_ROWS[id];
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.value, want.value);
        EXPECT_EQ(row.isWhite, want.isWhite);
        EXPECT_EQ(row.symbol, want.symbol);
        EXPECT_STREQ(row.name, want.name);
    }
}

TEST(PieceCatalogue, NamesAreZeroFilledToTwentyTwoCharacters) {
    ASSERT_EQ(sizeof PIECE_CATALOGUE[0].name, 22u);
    for (const PieceInfo& row : PIECE_CATALOGUE) {
        SCOPED_TRACE(row.name);
        // strnlen stays within the array even if a name had no terminator. "White Knight" has 12
        // characters, which leaves 10 zeros to check.
        const size_t length = strnlen(row.name, sizeof row.name);
        ASSERT_LT(length, sizeof row.name);
        for (size_t i = length; i < sizeof row.name; ++i)
            EXPECT_EQ(row.name[i], '\0') << i;
    }
}

// The layout other code relies on: id, value, colour flag, symbol, name.
TEST(PieceCatalogue, FieldsHaveTheirWidthsAndOrder) {
    EXPECT_EQ(sizeof(PieceInfo::id), 4u);
    EXPECT_EQ(sizeof(PieceInfo::value), 4u);
    EXPECT_EQ(sizeof(PieceInfo::isWhite), 1u);
    EXPECT_EQ(sizeof(PieceInfo::symbol), 1u);
    // Only the order is compared, not exact offsets, so padding remains open.
    EXPECT_LT(offsetof(PieceInfo, id), offsetof(PieceInfo, value));
    EXPECT_LT(offsetof(PieceInfo, value), offsetof(PieceInfo, isWhite));
    EXPECT_LT(offsetof(PieceInfo, isWhite), offsetof(PieceInfo, symbol));
    EXPECT_LT(offsetof(PieceInfo, symbol), offsetof(PieceInfo, name));
}

}  // namespace
