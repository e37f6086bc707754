#include "frontend/uci/go.h"

#include <algorithm>
#include <limits>

#include "frontend/line_words.h"
#include "frontend/uci/move_text.h"

namespace {

constexpr long long MAX_COUNT = std::numeric_limits<int64_t>::max();
// Some interfaces let a clock run below zero; such a time counts as none left.
constexpr long long MIN_CLOCK = -MAX_COUNT;

struct GoReader {
    ChessBoard& board;
    bool white;
    LineWords& words;
    GoRequest& request;
};

using ReadWord = bool (*)(GoReader& reader);

struct GoWord {
    const char* word;
    ReadWord read;  // takes what follows the word; false when it is wrong
};

template <bool GoRequest::*Field>
bool readFlag(GoReader& reader) {
    reader.request.*Field = true;
    return true;
}

template <uint32_t GoRequest::*Field>
bool readDepth(GoReader& reader) {
    std::string_view text;
    long long depth = 0;
    if (!reader.words.next(text) || !parseLineInteger(text, 1, MAX_DEPTH, depth)) return false;
    reader.request.*Field = static_cast<uint32_t>(depth);
    return true;
}

template <int64_t GoRequest::*Field, long long Min>
bool readNumber(GoReader& reader) {
    std::string_view text;
    long long number = 0;
    if (!reader.words.next(text) || !parseLineInteger(text, Min, MAX_COUNT, number)) return false;
    reader.request.*Field = number;
    return true;
}

bool readSearchMoves(GoReader& reader);

const GoWord GO_WORDS[] = {
    {"depth", readDepth<&GoRequest::depth>},
    {"perft", readDepth<&GoRequest::perft>},
    {"movetime", readNumber<&GoRequest::moveTime, 0>},
    {"wtime", readNumber<&GoRequest::wtime, MIN_CLOCK>},
    {"btime", readNumber<&GoRequest::btime, MIN_CLOCK>},
    {"winc", readNumber<&GoRequest::winc, MIN_CLOCK>},
    {"binc", readNumber<&GoRequest::binc, MIN_CLOCK>},
    {"movestogo", readNumber<&GoRequest::movesToGo, 0>},
    {"nodes", readNumber<&GoRequest::nodes, 0>},
    {"infinite", readFlag<&GoRequest::infinite>},
    {"ponder", readFlag<&GoRequest::ponder>},
    {"searchmoves", readSearchMoves},
};

const GoWord* findGoWord(std::string_view word) {
    for (const GoWord& entry : GO_WORDS) {
        if (word == entry.word) return &entry;
    }
    return nullptr;
}

// The words up to the next word of go, each a legal move.
bool readSearchMoves(GoReader& reader) {
    std::string reason;
    bool any = false;
    while (!reader.words.atEnd() && findGoWord(reader.words.peek()) == nullptr) {
        std::string_view text;
        reader.words.next(text);
        MoveWord move = 0;
        if (!readUciMove(reader.board, reader.white, text, move, reason)) return false;
        reader.request.searchMoves.push_back(move);
        any = true;
    }
    return any;
}

}  // namespace

bool readGoRequest(ChessBoard& board, bool white, std::string_view text, GoRequest& request,
                   std::string& reason) {
    LineWords words(text);
    GoReader reader{board, white, words, request};
    std::string_view word;
    while (words.next(word)) {
        const GoWord* entry = findGoWord(word);
        if (entry == nullptr) {
            reason = "unknown word in go: " + std::string(word);
            return false;
        }
        if (!entry->read(reader)) {
            reason = "go " + std::string(word) +
                     (entry->read == readSearchMoves ? " needs legal moves"
                                                     : " needs a number in its range");
            return false;
        }
    }
    return true;
}

namespace {

// Time between the engine's answer and the interface stopping its clock: pipes, an
// adapter such as polyglot, the interface itself.
constexpr int64_t MOVE_OVERHEAD_MS = 50;
// Moves the remaining time is spread over when the interface does not say.
constexpr int64_t DEFAULT_MOVES_TO_GO = 30;
constexpr int64_t MAX_MOVES_TO_GO = 50;
// A running depth may go on to this many times the soft budget ...
constexpr int64_t HARD_PER_SOFT = 3;
// ... and never past this share of the time left.
constexpr int64_t HARD_SHARE_NUMERATOR = 3;
constexpr int64_t HARD_SHARE_DENOMINATOR = 4;
// The part of an increment spent on the move it comes with.
constexpr int64_t INCREMENT_NUMERATOR = 3;
constexpr int64_t INCREMENT_DENOMINATOR = 4;

// Times beyond a year count as a year: no game is that long, and so the sums below
// and the timer's clock, which counts in nanoseconds, stay far from overflowing.
constexpr int64_t LONGEST_TIME_MS = int64_t{365} * 24 * 60 * 60 * 1000;

int64_t cutToLongest(int64_t ms) {
    return std::min(ms, LONGEST_TIME_MS);
}

// The moves considered grow by about this factor from one depth to the next.
constexpr double TYPICAL_GROWTH = 30.0;

}  // namespace

TimeBudget budgetFor(const GoRequest& request, bool white) {
    TimeBudget budget;
    if (request.moveTime != GoRequest::NO_LIMIT) {
        budget.hard = std::max<int64_t>(cutToLongest(request.moveTime) - MOVE_OVERHEAD_MS, 0);
        budget.soft = budget.hard;
        return budget;
    }
    const int64_t clock = request.clock(white);
    if (clock == GoRequest::NO_LIMIT) return budget;
    const int64_t available = std::max<int64_t>(cutToLongest(clock) - MOVE_OVERHEAD_MS, 0);
    const int64_t moves =
        request.movesToGo > 0 ? std::min(request.movesToGo, MAX_MOVES_TO_GO) : DEFAULT_MOVES_TO_GO;
    const int64_t increment = std::max<int64_t>(cutToLongest(request.increment(white)), 0);
    const int64_t share =
        available / moves + increment / INCREMENT_DENOMINATOR * INCREMENT_NUMERATOR;
    budget.hard =
        std::min(share * HARD_PER_SOFT, available / HARD_SHARE_DENOMINATOR * HARD_SHARE_NUMERATOR);
    budget.soft = std::min(share, budget.hard);
    return budget;
}

double predictNextDepth(double lastSeconds, int64_t lastMoves, int64_t previousMoves) {
    const double growth = previousMoves > 0 && lastMoves > 0
                              ? static_cast<double>(lastMoves) / static_cast<double>(previousMoves)
                              : TYPICAL_GROWTH;
    return lastSeconds * growth;
}

bool fitsBudget(const TimeBudget& budget, int64_t elapsedMs, double predictedSeconds) {
    if (budget.soft == TimeBudget::NO_LIMIT) return true;
    constexpr double MS_PER_SECOND = 1000.0;
    return static_cast<double>(elapsedMs) + predictedSeconds * MS_PER_SECOND <=
           static_cast<double>(budget.soft);
}
