/*
 * Fills a GoRequest from the words after "go" by looking each one up in a table of readers. A
 * reader takes its own arguments from the shared word cursor, so the main loop goes on with the
 * next word of go. The first wrong word ends the reading and leaves earlier fields filled, so the
 * request counts only when the result is true.
 */
#include "frontend/uci_go.h"

#include <limits>

#include "frontend/uci_move_text.h"
#include "frontend/uci_words.h"

namespace {

constexpr long long MAX_COUNT = std::numeric_limits<int64_t>::max();
// Some interfaces let a clock run below zero; such a time counts as none left.
constexpr long long MIN_CLOCK = -MAX_COUNT;

struct GoReader {
    ChessBoard& board;
    bool white;
    UciWords& words;
    GoRequest& request;
};

using ReadWord = bool (*)(GoReader& reader);

struct GoWord {
    const char* word;
    ReadWord read;  // takes what follows the word; false when it is wrong
};

// The field is a template argument, which gives each table entry a plain function of the same type
// with no state of its own.
template <bool GoRequest::*Field>
bool readFlag(GoReader& reader) {
    reader.request.*Field = true;
    return true;
}

template <uint32_t GoRequest::*Field>
bool readDepth(GoReader& reader) {
    std::string_view text;
    long long depth = 0;
    // The lower bound of 1 keeps a given depth apart from 0, which stands for not given.
    if (!reader.words.next(text) || !parseUciInteger(text, 1, MAX_DEPTH, depth)) return false;
    reader.request.*Field = static_cast<uint32_t>(depth);
    return true;
}

template <int64_t GoRequest::*Field, long long Min>
bool readNumber(GoReader& reader) {
    std::string_view text;
    long long number = 0;
    if (!reader.words.next(text) || !parseUciInteger(text, Min, MAX_COUNT, number)) return false;
    reader.request.*Field = number;
    return true;
}

// Declared ahead because the table names it, while its body searches that table through
// findGoWord.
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
    // In "searchmoves e2e4 d2d4 depth 6" two moves are taken; peek leaves "depth" for the main
    // loop.
    while (!reader.words.atEnd() && findGoWord(reader.words.peek()) == nullptr) {
        std::string_view text;
        reader.words.next(text);
        MoveWord move = 0;
        if (!readUciMove(reader.board, reader.white, text, move, reason)) return false;
        reader.request.searchMoves.push_back(move);
        any = true;
    }
    // No move at all is an error, since an empty list would mean every root move.
    return any;
}

}  // namespace

bool readGoRequest(ChessBoard& board, bool white, std::string_view text, GoRequest& request,
                   std::string& reason) {
    UciWords words(text);
    GoReader reader{board, white, words, request};
    std::string_view word;
    while (words.next(word)) {
        const GoWord* entry = findGoWord(word);
        if (entry == nullptr) {
            reason = "unknown word in go: " + std::string(word);
            return false;
        }
        if (!entry->read(reader)) {
            // The reader's address picks the wording: "go depth x" gives "go depth needs a number
            // in its range".
            reason = "go " + std::string(word) +
                     (entry->read == readSearchMoves ? " needs legal moves"
                                                     : " needs a number in its range");
            return false;
        }
    }
    return true;
}
