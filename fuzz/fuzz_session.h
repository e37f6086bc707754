#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/chesspiece.h"
#include "frontend/line_result.h"
#include "frontend/protocol_limits.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "search/engine.h"
#include "search/walk_access.h"

// What the front-end targets share: an engine per input, made as main makes it,
// standard output caught line by line so the replies can be judged, searches up to
// depth 5 within a budget of moves considered per input, and the input read the way
// the loops read it.

// A game starts at a cheap depth; a depth text may ask for more, up to this.
constexpr uint32_t FUZZ_START_DEPTH = 2;
constexpr uint32_t FUZZ_DEEPEST = 5;

// What the searches of one input may consider together. Once a search runs out,
// it stops as a quit arriving during it would stop it, and the input ends there.
constexpr int64_t FUZZ_INPUT_BUDGET = 2000;

// Room for a long game of moves made in force mode; the engine searches after many.
constexpr int FUZZ_MAX_LINES = 400;

// Standard output goes into memory, emptied before every line, so each line's
// replies can be read back; the log and the engine's diagnostics go to a real
// stream, so their formatting runs. The memory grows with what is written: a long
// input's replies are read back whole, never cut where a fixed buffer would end.
class ReplyCapture {
  public:
    void install() {
        FILE* stream = open_memstream(&m_buffer, &m_size);
        if (stream == nullptr) std::abort();
        stdout = stream;
    }
    // Forgets what was written so far.
    void clear() {
        std::fflush(stdout);
        std::rewind(stdout);
    }
    // What was written since the last clear.
    std::string text() {
        std::fflush(stdout);
        const long length = std::ftell(stdout);
        return std::string(m_buffer, length > 0 ? static_cast<size_t>(length) : 0);
    }

  private:
    char* m_buffer = nullptr;  // the stream's, valid after each flush
    size_t m_size = 0;
};

inline ReplyCapture g_replies;

// The stream every input's engine logs to, so that the log's writers run too.
inline FILE* g_fuzzLog = nullptr;

// Standard output caught, and the log a real stream, once for the process.
inline void setUpFrontEndStreams() {
    g_replies.install();
    g_fuzzLog = std::fopen("/dev/null", "w");
    if (g_fuzzLog == nullptr) std::abort();
}

// The budget of one input, charged search by search. A line may run several
// searches, so what each considered is added up as the line runs.
struct SearchBudget {
    explicit SearchBudget(Engine& searching, int64_t moves = FUZZ_INPUT_BUDGET)
        : engine(searching), left(moves) {}
    Engine& engine;
    int64_t left;

    // Before a line: the searches it starts may use what is left.
    void arm() {
        engine.searcher().setMoveBudget(left);
        WalkAccess::of(engine.searcher()).m_movesConsidered = 0;
    }
    // After it: true while the input may go on.
    bool charge() {
        // Within a budget the count stays far below 2^63.
        left -= static_cast<int64_t>(engine.searcher().movesConsidered().low());
        WalkAccess::of(engine.searcher()).m_movesConsidered = 0;
        return !engine.searcher().wasStopped() && left > 0;
    }
};

// A new game on the input's engine, on one thread: the sequential walk, whose budget
// stops repeat exactly. UCI's Threads option may still ask for more.
inline void startFuzzGame(Engine& engine) {
    engine.setThreads(1);
    engine.newGame();
    engine.setMaxDepth(static_cast<int32_t>(FUZZ_START_DEPTH));
}

// The depth a depth text must leave: the typed value when the engine takes it,
// otherwise the old depth. Values beyond the 32-bit range never wrap into a valid one.
inline uint32_t expectedDepth(const char* text, uint32_t oldDepth) {
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (errno == ERANGE || value < 1 || value > static_cast<long long>(MAX_DEPTH)) return oldDepth;
    return static_cast<uint32_t>(value);
}

inline void checkDepthAfter(Engine& engine, const char* depthText, uint32_t oldDepth) {
    fuzzRequire(engine.getMaxDepth() == expectedDepth(depthText, oldDepth),
                "the depth text was not taken as typed", depthText);
    if (engine.getMaxDepth() > FUZZ_DEEPEST) {
        engine.setMaxDepth(static_cast<int32_t>(FUZZ_DEEPEST));
    }
}

inline void checkBoardAfter(const Position& board, const char* line) {
    const std::string fault = boardFault(board);
    fuzzRequire(fault.empty(), "the board is inconsistent", fault + " after " + line);
}

// Line inputs are far too short to play a game in which a piece's history fills,
// and only such games reach the search's paths for pieces that cannot move. An
// input whose first line is LONG_GAME_LINE starts from one instead, as an interface
// sends it: both king's knights have hopped out and back until their histories are
// full, and stand on f3 and f6 with White to move. A take-back gives each of them
// its last move again.
constexpr const char* LONG_GAME_LINE = "#long game\n";

// The moves of that game in coordinate text, White's first.
inline const std::vector<std::string>& longGameMoves() {
    static const std::vector<std::string> moves = [] {
        const char* const outAndBack[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        // Each round trip is two moves of each knight; the last two moves fill them.
        constexpr int ROUND_TRIPS = (MAX_HISTORY - 1 - 1) / 2;
        std::vector<std::string> all;
        for (int trip = 0; trip < ROUND_TRIPS; ++trip)
            all.insert(all.end(), outAndBack, outAndBack + 4);
        all.insert(all.end(), outAndBack, outAndBack + 2);
        return all;
    }();
    return moves;
}

// True when the input starts from the long game; its first line is then skipped.
inline bool takeLongGameLine(const uint8_t*& data, size_t& size) {
    const size_t length = std::strlen(LONG_GAME_LINE);
    if (size < length || std::memcmp(data, LONG_GAME_LINE, length) != 0) return false;
    data += length;
    size -= length;
    return true;
}

// After the long game's moves went in: the game holds every one of them, and what
// the handler printed for them is no reply to the input.
inline void finishLongGame(const Position& board) {
    fuzzRequire(board.recordedMoves() == static_cast<int32_t>(longGameMoves().size()),
                "a move of the long game was refused", LONG_GAME_LINE);
    g_replies.clear();
}

// How a protocol's loop cuts its input into lines: xboard's and the console's read
// pieces up to and including a newline, at most 127 characters, as fgets into a
// LINE_BUFFER_SIZE buffer does; UCI's reads whole lines of any length.
enum class LineCut { Pieces, WholeLines };

// Calls `handle` with each line of the input as the loop would read it, at most
// FUZZ_MAX_LINES of them. Stops when it returns false.
template <typename Handler>
void forEachLine(const uint8_t* data, size_t size, LineCut cut, Handler handle) {
    if (size == 0) return;
    if (cut == LineCut::WholeLines) {
        int n = 0;
        for (const std::string& line : splitLines(data, size)) {
            if (++n > FUZZ_MAX_LINES || !handle(line.c_str())) return;
        }
        return;
    }
    FILE* input = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (input == nullptr) std::abort();
    char line[LINE_BUFFER_SIZE];
    for (int n = 0; n < FUZZ_MAX_LINES && std::fgets(line, sizeof line, input); ++n) {
        if (!handle(static_cast<const char*>(line))) break;
    }
    std::fclose(input);
}

// What one line did: the handler's verdict and what it wrote on standard output.
struct LineRun {
    LineResult result = LineResult::Continue;
    std::string output;
};

// The steps of every line target around its handler: the replies cleared, the
// budget armed, the line handled with `handle(session, line)`; then the checks that
// hold in every protocol: the board consistent, the half-move count not negative,
// and the loop ended exactly when `quits`. False when a search ran out of budget,
// which stands for a quit or stop arriving during it: what it left on standard
// output is no reply, and the input ends there.
template <typename Session, typename Handle>
bool runLine(Session& session, SearchBudget& budget, const char* line, bool quits, Handle handle,
             LineRun& run) {
    g_replies.clear();
    budget.arm();
    run.result = handle(session, line);
    if (!budget.charge()) return false;
    run.output = g_replies.text();
    checkBoardAfter(session.engine.position(), line);
    fuzzRequire(session.engine.position().ply() >= 0, "the half-move count went negative", line);
    fuzzRequire((run.result == LineResult::Quit) == quits,
                "the loop did not end at its quit command alone", line);
    return true;
}

// One input of a line target, after its engine and session are set up: the long
// game when the input's first line asks for it, then `handleLine(budget, line)` for
// every line until it returns false, all lines sharing one budget.
template <typename PlayLongGame, typename HandleLine>
void runLineInput(Engine& engine, const uint8_t* data, size_t size, LineCut cut,
                  PlayLongGame playLongGame, HandleLine handleLine) {
    if (takeLongGameLine(data, size)) playLongGame();
    SearchBudget budget(engine);
    forEachLine(data, size, cut, [&](const char* line) { return handleLine(budget, line); });
}
