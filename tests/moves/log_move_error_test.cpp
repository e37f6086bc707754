// The status codes and the texts logMoveError gives them.

#include "moves/moves_fixture.h"

namespace {

// Each code is held by name and by number, so renumbering a constant fails the test even if its
// text still matches.
struct ErrorCase {
    int32_t code;
    int32_t value;  // the code's fixed numeric value, which the front end compares
    const char* text;
};

// Only the first three codes have texts of their own. The bad-text error, success, and numbers
// outside the set (5, and 0x80000031, one past the last error) share the unknown text.
const ErrorCase ERRORS[] = {
    {MOVE_ERR_INVALID_DST, static_cast<int32_t>(0x8000002du), "ERROR: invalid dst piece\n"},
    {MOVE_ERR_INVALID_SRC, static_cast<int32_t>(0x8000002eu), "ERROR: invalid src piece\n"},
    {MOVE_ERR_OUT_OF_BOUNDS, static_cast<int32_t>(0x8000002fu),
     "ERROR: tried to move out of bounds\n"},
    {MOVE_ERR_BAD_TEXT, static_cast<int32_t>(0x80000030u), "ERROR: unknown\n"},
    {MOVE_OK, 1, "ERROR: unknown\n"},
    {5, 5, "ERROR: unknown\n"},
    {static_cast<int32_t>(0x80000031u), static_cast<int32_t>(0x80000031u), "ERROR: unknown\n"},
};

TEST_F(MovesTest, EachCodeHasItsText) {
    for (const ErrorCase& c : ERRORS) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.code, c.value);
        // A new capture for each row keeps the earlier rows' texts out of the comparison.
        LogCapture caseLog(board);
        board.logMoveError(c.code);
        EXPECT_EQ(caseLog.text(), c.text);
    }
}

TEST_F(MovesTest, WithoutLogNothingIsWritten) {
    board.setLogFile(nullptr);
    for (const ErrorCase& c : ERRORS)
        board.logMoveError(c.code);
    EXPECT_EQ(log.text(), "");
}

TEST(StatusCodeTest, FailuresAreRefusalsAndSuccessIsNot) {
    EXPECT_FALSE(isMoveRefused(MOVE_OK));
    for (const int32_t code :
         {MOVE_ERR_INVALID_DST, MOVE_ERR_INVALID_SRC, MOVE_ERR_OUT_OF_BOUNDS, MOVE_ERR_BAD_TEXT}) {
        // The top bit makes each error negative as a signed 32-bit value: 0x8000002d is
        // -2147483603.
        EXPECT_LT(code, 0);
        EXPECT_TRUE(isMoveRefused(code)) << code;
    }
}

}  // namespace
