// The UCI handler fed whatever a UCI interface might send: every command with any
// words before and after it, positions from the start or from FEN with move lists,
// options, go with every limit, broken lines, any byte. Nothing may crash, and
// - a refused command gets one "info string" line and changes nothing, a line
//   without a command gets nothing;
// - each command gets exactly its replies, and those without one get none;
// - the best move, and every move of every line shown, is legal by the full rules;
//   "0000" only when the rules leave no move;
// - a search leaves the game as it found it, and the board stays consistent.

#include <cstring>
#include <string>
#include <vector>

#include "board/ply_count.h"
#include "frontend/uci/handler.h"
#include "full_rules.h"
#include "fuzz_session.h"

namespace {

// perft counts every move it makes, with no budget to stop it; deeper than this it
// would make an input a hang.
constexpr long DEEPEST_FUZZ_PERFT = 3;

// What separates words: spaces and the control characters, tabs, line ends and NUL
// among them, which are unreadable and so no part of a word.
bool separatesWords(char c) {
    constexpr unsigned char FIRST_PRINTABLE = 0x20;
    constexpr unsigned char DELETE = 0x7f;
    const auto byte = static_cast<unsigned char>(c);
    return byte == ' ' || byte < FIRST_PRINTABLE || byte == DELETE;
}

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (!separatesWords(c)) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::vector<std::string> repliesOf(const std::string& output) {
    std::vector<std::string> replies;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        replies.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return replies;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

const char* const COMMANDS[] = {"uci",  "isready",   "ucinewgame", "setoption", "position", "go",
                                "stop", "ponderhit", "debug",      "register",  "quit"};

// The first word that is a command, as the handler finds it; empty for none.
std::string commandOf(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        for (const char* command : COMMANDS) {
            if (word == command) return word;
        }
    }
    return {};
}

bool isDeepPerft(const std::vector<std::string>& words) {
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "perft" &&
            std::strtol(words[i + 1].c_str(), nullptr, 10) > DEEPEST_FUZZ_PERFT) {
            return true;
        }
    }
    return false;
}

// The moves of a line, played one after the other from the board as it stands,
// each legal by the rules; the board is given back as it was.
void checkLine(Position& board, const std::vector<std::string>& moves, size_t first, bool white,
               const std::string& reply) {
    size_t made = 0;
    for (size_t i = first; i < moves.size(); ++i) {
        const bool mover = white == ((i - first) % 2 == 0);
        if (!full_rules::positionIsLegal(board, mover)) break;
        fuzzRequire(full_rules::isLegalText(board, mover, moves[i].c_str()),
                    "a line shows an illegal move",
                    moves[i] + " of " + reply + inPosition(board, mover));
        QuietLog quiet(board);
        board.userMove(moves[i].c_str());
        ++made;
    }
    for (; made > 0; --made)
        board.takeBack();
}

// info lines, then exactly one bestmove, last.
void checkSearchReplies(Position& board, const std::vector<std::string>& replies, bool white,
                        bool rulesApply, const std::string& line) {
    fuzzRequire(!replies.empty() && startsWith(replies.back(), "bestmove "),
                "go did not end with its best move", line);
    for (size_t i = 0; i + 1 < replies.size(); ++i) {
        const std::string& reply = replies[i];
        fuzzRequire(startsWith(reply, "info "), "go sent something else than info", reply);
        if (!rulesApply) continue;
        const std::vector<std::string> words = wordsOf(reply);
        for (size_t w = 0; w < words.size(); ++w) {
            if (words[w] == "pv") checkLine(board, words, w + 1, white, reply);
        }
    }
    if (!rulesApply) return;
    const std::string move = replies.back().substr(std::strlen("bestmove "));
    if (move == "0000") {
        full_rules::checkNoMoveClaim(board, white, full_rules::kingAttacked(board, white),
                                     "bestmove 0000");
        return;
    }
    fuzzRequire(full_rules::isLegalText(board, white, move.c_str()), "the best move is illegal",
                move + inPosition(board, white));
}

void checkReplies(Position& board, const std::string& command, const consistency::Snapshot& before,
                  bool white, bool rulesApply, bool hadPosition, const std::string& output,
                  const std::string& line) {
    std::vector<std::string> replies = repliesOf(output);
    const bool refused = replies.size() == 1 && startsWith(replies[0], "info string ");
    // What the protocol does not define is ignored.
    if (command.empty()) {
        fuzzRequire(replies.empty(), "a line without a command was answered", line + output);
        return;
    }
    if (refused && command != "go") {
        fuzzRequire(gameUnchanged(before, board), "a refused command changed the game", line);
        return;
    }
    if (command == "uci") {
        fuzzRequire(replies.size() >= 3 && replies[0] == "id name Quorvel 0.42" &&
                        startsWith(replies[1], "id author ") && replies.back() == "uciok",
                    "uci was not answered by its identity and uciok", line);
    } else if (command == "isready") {
        fuzzRequire(replies.size() == 1 && replies[0] == "readyok", "isready got no readyok", line);
    } else if (command == "go") {
        fuzzRequire(gameUnchanged(before, board), "go changed the game", line);
        // After a refused position the board's position is not the interface's game.
        if (!hadPosition) {
            fuzzRequire(replies.size() == 2 && startsWith(replies[0], "info string ") &&
                            replies[1] == "bestmove 0000",
                        "go without a position was not answered by no move", line + output);
            return;
        }
        bool perft = false;
        for (const std::string& word : wordsOf(line))
            perft = perft || word == "perft";
        // Only a count can be refused; every search ends with its best move.
        if (perft && refused) return;
        if (!perft) checkSearchReplies(board, replies, white, rulesApply, line);
    } else {
        fuzzRequire(replies.empty(), "a command without a reply was answered", line + output);
    }
}

bool handleOneLine(UciSession& session, SearchBudget& budget, const std::string& line) {
    Position& board = session.engine.position();
    const std::vector<std::string> words = wordsOf(line);
    if (isDeepPerft(words)) return true;
    const std::string command = commandOf(words);
    const bool white = board.whiteToMove();
    const bool hadPosition = session.hasPosition;
    const bool rulesApply =
        command == "go" && hadPosition && full_rules::positionIsLegal(board, white);
    const consistency::Snapshot before = markGame(board);
    LineRun run;
    if (!runLine(session, budget, line.c_str(), command == "quit", handleUciLine, run))
        return false;
    checkReplies(board, command, before, white, rulesApply, hadPosition, run.output, line);
    return run.result == LineResult::Continue;
}

// The long game as one position command; the input's own position commands replace it.
void playLongGame(UciSession& session) {
    std::string line = "position startpos moves";
    for (const std::string& move : longGameMoves())
        line += " " + move;
    handleUciLine(session, (line + "\n").c_str());
    finishLongGame(session.engine.position());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine* engine = nullptr;
    static UciSession* session = nullptr;
    delete session;
    delete engine;
    engine = new Engine;
    engine->useLog(g_fuzzLog);
    engine->setLogFile(engine->log());
    startFuzzGame(*engine);
    session = new UciSession(*engine);
    // Each search starts from the Depth option; a fuzzed input sets it itself.
    handleUciLine(*session, "setoption name Depth value 2\n");
    runLineInput(
        *engine, data, size, LineCut::WholeLines, [&] { playLongGame(*session); },
        [&](SearchBudget& budget, const char* line) {
            return handleOneLine(*session, budget, line);
        });
    return 0;
}
