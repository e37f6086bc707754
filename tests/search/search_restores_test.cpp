/*
 * Checks that a search takes back every move it tries. One test calls the search directly and
 * compares the board's state before and after; the other lets the engine think and replays the
 * chosen move on a second engine, which must end in the same state.
 */
#include <gtest/gtest.h>

#include "search/walk_access.h"
#include "search_fixture.h"

namespace {

using namespace search_test;

// Sets up the position a case searches from, the same way on every board.
using SetUp = void (*)(Engine& board);

void specialMoves(Engine& board) {
    setUp(board, SPECIAL_MOVES);
}
// Black now has the choices White had: its pawn on e4 can take the d4 pawn en passant, as e5 takes
// d5 in the original.
void specialMovesMirrored(Engine& board) {
    setUp(board, mirrored(SPECIAL_MOVES));
}

struct RestoreCase {
    const char* name;
    SetUp setUpPosition;
    bool whiteToMove;
    uint32_t depth;
};

// The field's type picks the Engine overload of openingWithCaptures, which also exists for
// Position.
constexpr RestoreCase RESTORE_CASES[] = {
    {"SpecialMovesDepth1", specialMoves, true, 1},
    {"SpecialMovesDepth3", specialMoves, true, 3},
    {"SpecialMovesBlackDepth3", specialMovesMirrored, false, 3},
    {"SpecialMovesDepth4", specialMoves, true, 4},
    {"OpeningWithCapturesDepth3", openingWithCaptures, true, 3},
};

class SearchRestores : public testing::TestWithParam<RestoreCase> {};

TEST_P(SearchRestores, SearchLeavesEverythingAsItFoundIt) {
    const RestoreCase& c = GetParam();
    Engine board;
    c.setUpPosition(board);
    prepare(board, c.whiteToMove, c.depth);
    // The search is entered here without think, so the test itself sets the side to move and
    // clears the best lines.
    WalkAccess::of(board.searcher()).m_whiteToMove = c.whiteToMove;
    board.searcher().resetBestLines();
    const std::string before = describeState(board);

    bool kingCaptured = false;
    const MoveWord chosen = static_cast<MoveWord>(board.searcher().search(kingCaptured));

    EXPECT_NE(chosen, 0u);
    EXPECT_FALSE(board.isGameOver());
    EXPECT_EQ(describeState(board), before);
}

// think makes exactly one move on top of the untouched position: the same board
// as one where that move arrives as text.
TEST_P(SearchRestores, ThinkAddsOnlyItsOwnMove) {
    const RestoreCase& c = GetParam();
    Engine engine;
    c.setUpPosition(engine);
    prepare(engine, c.whiteToMove, c.depth);
    const int32_t serialBefore = engine.position().m_moveSerial;
    engine.searcher().thinkSeeded(23);
    // Without a move made, the text below would hold nothing to replay.
    ASSERT_FALSE(engine.isGameOver());

    Engine twin;
    c.setUpPosition(twin);
    ASSERT_EQ(twin.userMove(engine.getMoveText()), MOVE_OK) << engine.getMoveText();

    EXPECT_EQ(engine.position().m_moveSerial, serialBefore + 1);
    EXPECT_EQ(WalkAccess::of(engine.searcher()).m_searchPly, 0u);
    EXPECT_EQ(describeState(engine), describeState(twin));
}

INSTANTIATE_TEST_SUITE_P(Positions, SearchRestores, testing::ValuesIn(RESTORE_CASES),
                         [](const testing::TestParamInfo<RestoreCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
