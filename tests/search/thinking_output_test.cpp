#include <gtest/gtest.h>

#include <cstring>

#include "search/walk_access.h"
#include "search_fixture.h"

namespace {

using namespace search_test;

// Black's bishop is its only piece. While the b7 pawn stands it can only take that
// pawn; once the pawn promotes on b8 it can only sensibly take d5; once the pawn
// takes it on a8 Black has nothing left, so that line keeps the reply that the
// line before it left behind. Every reply is forced or strictly best, so the output
// does not depend on the tie-break draws.
const Placements PROMOTION_AND_CAPTURES = {
    {piece_id::WHITE_PAWN, "b7"},
    {piece_id::WHITE_PAWN, "d5"},
    {piece_id::WHITE_KING, "h1"},
    {piece_id::BLACK_BISHOP, "a8"},
};

// Root moves 2 + 1 + 3, replies 3 + 0 + 1 + 1 + 1 + 1.
constexpr const char* EXPECTED_THINKING =
    "13 moves considered\n"
    "[132300 ] 66200 b7b8q 66100 a8d5* \n"
    "[130700 ] 65400 h1h2  65300 a8b7* \n"
    "[130700 ] 65400 h1g2  65300 a8b7* \n"
    "[130700 ] 65400 h1g1  65300 a8b7* \n"
    "[130700 ] 65400 d5d6  65300 a8b7* \n"
    "[66500 ] 66500 b7a8q* 66100 a8d5* \n"
    "[-2147483647 ] \n"
    "[-2147483647 ] \n";

TEST(ThinkingOutput, IsExactForASmallPosition) {
    for (const uint32_t seed : {0u, 1u, 4242u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Engine board;
        MemoryStream log;
        board.setLogFile(log.stream());
        setUp(board, PROMOTION_AND_CAPTURES);
        prepare(board, true, 2);
        board.searcher().thinkSeeded(seed);

        EXPECT_EQ(log.text(), EXPECTED_THINKING);
        EXPECT_STREQ(board.getMoveText(), "b7b8q");
        board.setLogFile(nullptr);
    }
}

// The stored text is NUL-filled to its end, whatever an earlier move left there.
TEST(ThinkingOutput, MoveTextIsPaddedWithNul) {
    Engine board;
    std::memset(WalkAccess::of(board.searcher()).m_moveText, 'x', MOVE_TEXT_SIZE);
    setUp(board, PROMOTION_AND_CAPTURES);
    prepare(board, true, 2);
    board.searcher().thinkSeeded(0);

    const char expected[MOVE_TEXT_SIZE] = {'b', '7', 'b', '8', 'q'};
    EXPECT_EQ(std::memcmp(board.searcher().getMoveText(), expected, sizeof expected), 0);
}

// A stream that records each write the stdio buffer hands down. With full
// buffering and a large buffer, a write only happens when the engine flushes.
class FlushRecorder {
  public:
    FlushRecorder() {
        cookie_io_functions_t functions = {};
        functions.write = &FlushRecorder::write;
        m_stream = fopencookie(this, "w", functions);
        std::setvbuf(m_stream, m_buffer, _IOFBF, sizeof m_buffer);
    }
    ~FlushRecorder() { std::fclose(m_stream); }
    FlushRecorder(const FlushRecorder&) = delete;
    FlushRecorder& operator=(const FlushRecorder&) = delete;

    FILE* stream() const { return m_stream; }
    const std::vector<std::string>& chunks() const { return m_chunks; }

  private:
    // Some C libraries (musl, on the web) follow a flush with a write of nothing.
    static ssize_t write(void* cookie, const char* data, size_t size) {
        if (size > 0) static_cast<FlushRecorder*>(cookie)->m_chunks.emplace_back(data, size);
        return static_cast<ssize_t>(size);
    }

    char m_buffer[1 << 16];
    std::vector<std::string> m_chunks;
    FILE* m_stream;
};

TEST(ThinkingOutput, FlushesAfterEveryRecord) {
    Engine board;
    FlushRecorder recorder;
    board.setLogFile(recorder.stream());
    setUp(board, PROMOTION_AND_CAPTURES);
    prepare(board, true, 2);
    board.searcher().thinkSeeded(0);
    board.setLogFile(nullptr);

    std::vector<std::string> expected;
    for (const char* start = EXPECTED_THINKING; *start != '\0';) {
        const char* end = std::strchr(start, '\n') + 1;
        expected.emplace_back(start, end);
        start = end;
    }
    // The count line goes out with the first record.
    expected[1] = expected[0] + expected[1];
    expected.erase(expected.begin());
    EXPECT_EQ(recorder.chunks(), expected);
}

}  // namespace
