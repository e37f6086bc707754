#include "frontend/uci/go.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "frontend/coordinate_moves.h"
#include "frontend/line_words.h"
#include "search/searcher.h"

namespace {

constexpr long long MAX_COUNT = std::numeric_limits<int64_t>::max();
// Some interfaces let a clock run below zero; such a time counts as none left.
constexpr long long MIN_CLOCK = -MAX_COUNT;
static_assert(GoRequest::NO_LIMIT < MIN_CLOCK, "no clock read stands for none given");

// Under the engine's rules a move that leaves the own king attacked is refuted by
// the king's capture, so a side is mated when every move it has is met by one. A
// mate in N moves is N moves of the mating side and the N - 1 replies between them;
// then the mated side's own move and the capture that refutes it must be searched
// too, so that its having no move is seen: 2N + 1 plies. The deepest depth, 41, is
// a mate in 20.
constexpr long long pliesForMateIn(long long moves) {
    return 2 * moves + 1;
}
static_assert(pliesForMateIn(20) == MAX_DEPTH, "a mate in 20 takes the deepest depth");

struct GoReader {
    Position& board;
    bool white;
    LineWords& words;
    GoRequest& request;
    std::vector<std::string>& notes;
    bool refused = false;
    bool timeUnreadable = false;  // a time word whose value could not be read
};

using ReadWord = void (*)(GoReader& reader, std::string_view word);

struct GoWord {
    const char* word;
    ReadWord read;  // takes what follows the word
};

const GoWord* findGoWord(std::string_view word);

// The word after a word of go, unless it is itself a word of go: that one is left
// for the next turn, so that a missing value costs only its own word.
bool takeValue(GoReader& reader, std::string_view& value) {
    if (reader.words.atEnd() || findGoWord(reader.words.peek()) != nullptr) return false;
    return reader.words.next(value);
}

void noteUnreadable(GoReader& reader, std::string_view word) {
    reader.notes.push_back("go " + std::string(word) + " needs a number in its range");
}

// A whole number however large: its sign and digits. Beyond 64 bits it reads as the
// largest value of its sign, which lies outside every range that is clamped.
bool readWholeNumber(std::string_view text, long long& number) {
    constexpr long long LARGEST = std::numeric_limits<long long>::max();
    if (parseLineInteger(text, -LARGEST, LARGEST, number)) return true;
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits =
        !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    if (digits.empty()) return false;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    number = negative ? -LARGEST : LARGEST;
    return true;
}

// The depth limit, the smaller one when depth and mate both give one.
void limitDepth(GoReader& reader, long long plies, const std::string& asked) {
    const long long clamped = std::clamp<long long>(plies, 1, MAX_DEPTH);
    if (clamped != plies) {
        reader.notes.push_back(asked + " is outside the depths 1 to " + std::to_string(MAX_DEPTH) +
                               ": depth " + std::to_string(clamped) + " is searched");
    }
    const uint32_t depth = static_cast<uint32_t>(clamped);
    uint32_t& limit = reader.request.depth;
    limit = limit == 0 ? depth : std::min(limit, depth);
}

void readDepth(GoReader& reader, std::string_view word) {
    std::string_view text;
    long long depth = 0;
    if (!takeValue(reader, text) || !readWholeNumber(text, depth)) {
        noteUnreadable(reader, word);
        return;
    }
    limitDepth(reader, depth, "depth " + std::string(text));
}

void readMate(GoReader& reader, std::string_view word) {
    std::string_view text;
    long long moves = 0;
    if (!takeValue(reader, text) || !readWholeNumber(text, moves) || moves < 1) {
        noteUnreadable(reader, word);
        return;
    }
    const long long plies = moves > MAX_DEPTH ? MAX_DEPTH + 1 : pliesForMateIn(moves);
    limitDepth(reader, plies, "mate " + std::string(text));
}

// A count, not a search: a depth it cannot count to refuses the whole request.
void readPerft(GoReader& reader, std::string_view word) {
    std::string_view text;
    long long depth = 0;
    if (!takeValue(reader, text) || !parseLineInteger(text, 1, MAX_DEPTH, depth)) {
        noteUnreadable(reader, word);
        reader.refused = true;
        return;
    }
    reader.request.perft = static_cast<uint32_t>(depth);
}

template <bool GoRequest::*Field>
void readFlag(GoReader& reader, std::string_view) {
    reader.request.*Field = true;
}

template <int64_t GoRequest::*Field, long long Min>
bool takeNumber(GoReader& reader, std::string_view word) {
    std::string_view text;
    long long number = 0;
    if (!takeValue(reader, text) || !parseLineInteger(text, Min, MAX_COUNT, number)) {
        noteUnreadable(reader, word);
        return false;
    }
    reader.request.*Field = number;
    return true;
}

template <int64_t GoRequest::*Field, long long Min>
void readNumber(GoReader& reader, std::string_view word) {
    takeNumber<Field, Min>(reader, word);
}

// One that cannot be read is remembered, so that the search still gets a limit.
template <int64_t GoRequest::*Field, long long Min>
void readTime(GoReader& reader, std::string_view word) {
    if (!takeNumber<Field, Min>(reader, word)) reader.timeUnreadable = true;
}

// When a time could not be read and nothing readable limits the time, the mover
// plays as on a short clock: a search on a clock it cannot read must still end.
void limitUnreadableTime(GoReader& reader) {
    GoRequest& request = reader.request;
    if (!reader.timeUnreadable || request.infinite) return;
    if (request.moveTime != GoRequest::NO_LIMIT) return;
    int64_t& clock = reader.white ? request.wtime : request.btime;
    if (clock != GoRequest::NO_LIMIT) return;
    clock = SHORT_CLOCK_MS;
    reader.notes.push_back("go has a time it cannot read: it plays as on a clock of " +
                           std::to_string(SHORT_CLOCK_MS) + " ms");
}

// The words up to the next word of go, each a legal move; one that is not is left
// out. No move left means every move.
void readSearchMoves(GoReader& reader, std::string_view) {
    std::string_view text;
    while (takeValue(reader, text)) {
        MoveWord move = 0;
        std::string reason;
        if (readCoordinateMove(reader.board, reader.white, text, UCI_MOVES, move, reason)) {
            reader.request.searchMoves.push_back(move);
        } else {
            reader.notes.push_back("go searchmoves leaves out " + reason);
        }
    }
}

const GoWord GO_WORDS[] = {
    {"depth", readDepth},
    {"mate", readMate},
    {"perft", readPerft},
    {"movetime", readTime<&GoRequest::moveTime, 0>},
    {"wtime", readTime<&GoRequest::wtime, MIN_CLOCK>},
    {"btime", readTime<&GoRequest::btime, MIN_CLOCK>},
    {"winc", readTime<&GoRequest::winc, MIN_CLOCK>},
    {"binc", readTime<&GoRequest::binc, MIN_CLOCK>},
    {"movestogo", readTime<&GoRequest::movesToGo, 0>},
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

}  // namespace

bool readGoRequest(Position& board, bool white, std::string_view text, GoRequest& request,
                   std::vector<std::string>& notes) {
    LineWords words(text);
    GoReader reader{board, white, words, request, notes};
    std::string_view word;
    while (words.next(word)) {
        if (const GoWord* entry = findGoWord(word)) {
            entry->read(reader, word);
        } else {
            notes.push_back("unknown word in go: " + std::string(word));
        }
    }
    limitUnreadableTime(reader);
    return !reader.refused;
}

namespace {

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

// A time brought into 0 to a year: below zero there is none left.
int64_t cutToLongest(int64_t ms) {
    return std::clamp<int64_t>(ms, 0, LONGEST_TIME_MS);
}

// The time less the Move Overhead, none when the reserve takes it all. Both are cut
// first, so the difference cannot overflow whatever the words said.
int64_t afterOverhead(int64_t ms, int64_t overheadMs) {
    return std::max<int64_t>(cutToLongest(ms) - cutToLongest(overheadMs), 0);
}

// The moves considered grow by about this factor from one depth to the next.
constexpr double TYPICAL_GROWTH = 30.0;
// A depth that took less is too short for its time to say how the next one grows.
constexpr double SHORTEST_TIMED_DEPTH_S = 0.005;
// How the time grows when the depth before was too short to time. The growth in
// moves overstates it: in play, depth 5 took the median 16 times depth 4 with the
// table and 25 times without it (the tenth in ten 41 and 35 times), while the moves
// had grown 42 times from depth 3 to 4.
constexpr double UNTIMED_TIME_GROWTH = 25.0;

}  // namespace

TimeBudget budgetFor(const GoRequest& request, bool white, int64_t overheadMs) {
    TimeBudget budget;
    if (request.moveTime != GoRequest::NO_LIMIT) {
        budget.hard = afterOverhead(request.moveTime, overheadMs);
        budget.soft = budget.hard;
        return budget;
    }
    const int64_t clock = request.clock(white);
    if (clock == GoRequest::NO_LIMIT) return budget;
    const int64_t available = afterOverhead(clock, overheadMs);
    const int64_t moves =
        request.movesToGo > 0 ? std::min(request.movesToGo, MAX_MOVES_TO_GO) : DEFAULT_MOVES_TO_GO;
    const int64_t increment = cutToLongest(request.increment(white));
    const int64_t share =
        available / moves + increment / INCREMENT_DENOMINATOR * INCREMENT_NUMERATOR;
    budget.hard =
        std::min(share * HARD_PER_SOFT, available / HARD_SHARE_DENOMINATOR * HARD_SHARE_NUMERATOR);
    budget.soft = std::min(share, budget.hard);
    return budget;
}

double predictNextDepth(double lastSeconds, double previousSeconds, double lastMoves,
                        double previousMoves) {
    const double growth =
        previousMoves > 0 && lastMoves > 0 ? lastMoves / previousMoves : TYPICAL_GROWTH;
    const double timeGrowth = previousSeconds >= SHORTEST_TIMED_DEPTH_S
                                  ? lastSeconds / previousSeconds
                                  : UNTIMED_TIME_GROWTH;
    return lastSeconds * std::min(growth, timeGrowth);
}

bool fitsBudget(const TimeBudget& budget, int64_t elapsedMs, double predictedSeconds) {
    if (budget.soft == TimeBudget::NO_LIMIT) return true;
    constexpr double MS_PER_SECOND = 1000.0;
    return static_cast<double>(elapsedMs) + predictedSeconds * MS_PER_SECOND <=
           static_cast<double>(budget.soft);
}
