// The protocol handler fed whatever an interface might send: every command word with
// any tail, moves of either side with or without promotion letters, edit mode and
// its subcommands, take-backs, broken lines, any byte. Nothing may crash, and
// - the game stays consistent, and lines that are no move leave it alone;
// - each line gets exactly the replies the protocol has for it, and lines it does
//   not answer get none;
// - every engine move is legal by the full rules, and every result line is true;
// - a set-up either takes the position or is refused with the board as it was;
// - a take-back gives back the game as it was before the move.

#include <cstring>
#include <string>
#include <vector>

#include "board/ply_count.h"
#include "frontend/xboard/handler.h"
#include "full_rules.h"
#include "fuzz_session.h"
#include "search/tree_walk.h"

namespace {

bool startsWith(const char* line, const char* word) {
    return std::strncmp(line, word, std::strlen(word)) == 0;
}
bool startsWith(const std::string& text, const char* word) {
    return startsWith(text.c_str(), word);
}

bool isFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A bare move as the handler takes one: four characters with a digit second, or a
// full coordinate move with a letter after it, then the newline.
bool isBareMoveLine(const char* line) {
    const size_t length = std::strlen(line);
    if (length == 6) {
        return isFileLetter(line[0]) && isRankDigit(line[1]) && isFileLetter(line[2]) &&
               isRankDigit(line[3]) && isAsciiLetter(line[4]) && line[5] == '\n';
    }
    return length == 5 && isFileLetter(line[0]) && line[1] >= '0' && line[1] <= '9';
}

// The word a line starts with, as the handler's table matches it; the table is
// searched in order, so "go" also takes "gone" and "new" takes "newt".
enum class Kind {
    Move,
    Go,
    New,
    Undo,
    Remove,
    Edit,
    Setboard,
    Status,
    Protover,
    Xboard,
    Ping,
    Depth,
    Quit,
    Other
};

Kind kindOf(const char* line) {
    struct Word {
        const char* text;
        Kind kind;
    };
    static const Word WORDS[] = {
        {".", Kind::Status},
        {"analyze", Kind::Other},
        {"black", Kind::Other},
        {"edit", Kind::Edit},
        {"exit", Kind::Other},
        {"force", Kind::Other},
        {"go", Kind::Go},
        {"new", Kind::New},
        {"nopost", Kind::Other},
        {"hard", Kind::Other},
        {"ping ", Kind::Ping},
        {"post", Kind::Other},
        {"protover", Kind::Protover},
        {"quit", Kind::Quit},
        {"random", Kind::Other},
        {"rejected", Kind::Other},
        {"remove", Kind::Remove},
        {"sd ", Kind::Depth},
        {"setboard ", Kind::Setboard},
        {"undo", Kind::Undo},
        {"usermove ", Kind::Move},
        {"variant", Kind::Other},
        {"white", Kind::Other},
        {"xboard", Kind::Xboard},
    };
    for (const Word& word : WORDS) {
        if (startsWith(line, word.text)) return word.kind;
    }
    return isBareMoveLine(line) ? Kind::Move : Kind::Other;
}

// The replies, one per line of output. Most replies go out with a blank line after
// them, as the engine has always sent them; blank lines are left out here.
std::vector<std::string> repliesOf(const std::string& output) {
    std::vector<std::string> replies;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end > start) replies.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return replies;
}

constexpr const char* WHITE_MATED = "0-1 {Black mates}";
constexpr const char* BLACK_MATED = "1-0 {White mates}";
constexpr const char* STALEMATE = "1/2-1/2 {Stalemate}";
constexpr const char* MOVE_PREFIX = "move ";
constexpr const char* ILLEGAL_PREFIX = "Illegal move: ";
constexpr const char* ILLEGAL_POSITION = "tellusererror Illegal position";
constexpr const char* GO_WITHOUT_POSITION = "Error (no position): go";
constexpr const char* STATUS_PREFIX = "stat01: ";

struct Before {
    consistency::Snapshot game;
    uint32_t depth;
    int32_t ply;
    bool forceMode;
    bool editing;
    bool post;
    bool analyzing;
    bool positionRefused;
    int32_t recorded;
    bool rulesApply;  // for the side to move, asked before a go only
};

// The thinking line "ply score time nodes pv" in front of the engine's move: four
// numbers and at least the move.
bool isThinkingLine(const std::string& text) {
    int numbers = 0;
    size_t at = 0;
    for (; numbers < 4 && at < text.size(); ++numbers) {
        if (text[at] == '-' && numbers == 1) ++at;
        const size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        if (at == digits || at == text.size() || text[at] != ' ') return false;
        ++at;
    }
    return numbers == 4 && at < text.size();
}

// The engine's move or result, as sent after the line, for the side that was to move;
// with post on, a move comes after its thinking line.
void checkEngineReply(Position& board, const std::vector<std::string>& replies, size_t first,
                      bool white, bool rulesApply, bool post, const char* line) {
    fuzzRequire(replies.size() > first, "no engine reply", line);
    if (post && !startsWith(replies[first], "1-0") && !startsWith(replies[first], "0-1") &&
        !startsWith(replies[first], "1/2-1/2")) {
        fuzzRequire(isThinkingLine(replies[first]), "a move without its thinking line",
                    replies[first] + " after " + line);
        ++first;
        fuzzRequire(replies.size() > first && startsWith(replies[first], MOVE_PREFIX),
                    "a thinking line without a move", line);
    }
    const std::string& reply = replies[first];
    if (startsWith(reply, MOVE_PREFIX)) {
        if (rulesApply) {
            full_rules::checkRecordedEngineMove(board, white,
                                                reply.c_str() + std::strlen(MOVE_PREFIX));
        }
    } else if (reply == WHITE_MATED || reply == BLACK_MATED) {
        fuzzRequire((reply == WHITE_MATED) == white, "the result names the wrong side", line);
        full_rules::checkNoMoveClaim(board, white, true, reply.c_str());
    } else if (reply == STALEMATE) {
        full_rules::checkNoMoveClaim(board, white, false, reply.c_str());
    } else {
        fuzzRequire(false, "an engine reply of no known form", reply + " after " + line);
    }
    // The engine's reply is one line; the result line's board goes to the log only.
    fuzzRequire(replies.size() == first + 1, "more than the engine's reply", line);
}

// A move from the interface: refused with one "Illegal move" reply and the game as
// it was, or made, and answered by the engine unless in force mode.
void checkMoveLine(Position& board, const Before& before, const std::vector<std::string>& replies,
                   const char* line) {
    const bool made = board.recordedMoves() > before.recorded;
    if (!made) {
        fuzzRequire(gameUnchanged(before.game, board), "a refused move changed the game", line);
        fuzzRequire(!replies.empty() && startsWith(replies[0], ILLEGAL_PREFIX),
                    "a refused move was not answered", line);
        return;
    }
    if (before.forceMode) {
        fuzzRequire(replies.empty(), "a move in force mode was answered", line);
        return;
    }
    const bool engineWhite = !whiteToMoveAt(before.ply);
    const bool rulesApply = full_rules::positionIsLegal(board, engineWhite);
    checkEngineReply(board, replies, 0, engineWhite, rulesApply, before.post, line);
}

// The end of edit mode: the new position, or the board as it was and one message.
void checkEditEnd(const Engine& engine, const Before& before,
                  const std::vector<std::string>& replies, const char* line) {
    const Position& board = engine.position();
    if (!replies.empty()) {
        fuzzRequire(replies.size() == 1 && replies[0] == "tellusererror Illegal position",
                    "a set-up was refused with other words", line);
        fuzzRequire(gameUnchanged(before.game, board), "a refused set-up changed the game", line);
        return;
    }
    fuzzRequire(board.recordedMoves() == 0, "a set-up kept moves to take back", line);
    if (gameUnchanged(before.game, board)) return;
    fuzzRequire(TreeWalk::suits(engine.searcher()), "the fast walk does not serve a set-up board",
                line);
}

void checkReplies(const Before& before, XboardSession& session, const std::string& output,
                  const char* line) {
    Position& board = session.engine.position();
    const std::vector<std::string> replies = repliesOf(output);
    if (before.editing) {
        if (session.edit) {
            fuzzRequire(replies.empty(), "a line in edit mode was answered", line);
            fuzzRequire(gameUnchanged(before.game, board), "edit mode changed the game early",
                        line);
        } else if (!startsWith(line, "quit")) {
            checkEditEnd(session.engine, before, replies, line);
        }
        return;
    }
    switch (kindOf(line)) {
        case Kind::Move:
            checkMoveLine(board, before, replies, line);
            return;
        case Kind::Go:
            if (before.analyzing) {
                fuzzRequire(replies.empty(), "go in analyze mode was answered", line);
                return;
            }
            if (before.positionRefused) {
                fuzzRequire(replies.size() == 1 && replies[0] == GO_WITHOUT_POSITION,
                            "go after a refused set-up was not refused", line);
                fuzzRequire(
                    gameUnchanged(before.game, board) && session.forceMode == before.forceMode,
                    "go after a refused set-up changed the game or the mode", line);
                return;
            }
            checkEngineReply(board, replies, 0, whiteToMoveAt(before.ply), before.rulesApply,
                             before.post, line);
            fuzzRequire(session.forceMode != startsWith(replies.back(), MOVE_PREFIX),
                        "go left the engine in the wrong mode", line);
            return;
        case Kind::Setboard:
            if (!replies.empty()) {
                fuzzRequire(replies.size() == 1 && replies[0] == ILLEGAL_POSITION,
                            "a set-up was refused with other words", line);
                fuzzRequire(gameUnchanged(before.game, board), "a refused set-up changed the game",
                            line);
                return;
            }
            fuzzRequire(board.recordedMoves() == 0, "a set-up kept moves to take back", line);
            fuzzRequire(board.ply() == (board.whiteToMove() ? 0 : 1),
                        "a set-up did not start the count afresh", line);
            return;
        case Kind::Status:
            fuzzRequire(replies.size() == (before.analyzing ? 1u : 0u) &&
                            (replies.empty() || startsWith(replies[0], STATUS_PREFIX)),
                        "the status request was answered wrongly", line);
            return;
        case Kind::Protover:
            fuzzRequire(replies.size() == 4 && replies[0] == "feature usermove=1" &&
                            startsWith(replies[1], "feature myname=") &&
                            replies[2] == "feature setboard=1 analyze=1 ping=1 sigint=0" &&
                            replies[3] == "feature done=1",
                        "protover was answered with other features", line);
            return;
        case Kind::Xboard:
            fuzzRequire(output == "\n", "xboard was not answered by a blank line", line);
            return;
        case Kind::Ping: {
            const std::string number(line + 5, std::strcspn(line + 5, "\r\n"));
            fuzzRequire(replies.size() == 1 && replies[0] == "pong " + number,
                        "ping was not answered by its pong", line);
            return;
        }
        default:
            fuzzRequire(replies.empty(), "a line the protocol does not answer was answered",
                        line + (" got " + output));
            return;
    }
}

// The game as it stood whenever a line ended with this many moves recorded, zero
// where no line ended there, so that a take-back can be held to it.
class RecordPrints {
  public:
    void clear() { m_prints.clear(); }

    // After a line: the game as it stands now. The moves the line added are known
    // only at their end, and what stood above the record before is gone.
    void noteAfter(const Position& board, int32_t before, int32_t recorded) {
        m_prints.resize(static_cast<size_t>(before < recorded ? before : recorded) + 1);
        m_prints.resize(static_cast<size_t>(recorded) + 1, 0);
        m_prints[static_cast<size_t>(recorded)] = gamePrint(board);
    }
    uint64_t at(int32_t recorded) const {
        return static_cast<size_t>(recorded) < m_prints.size() ? m_prints[recorded] : 0;
    }

  private:
    std::vector<uint64_t> m_prints;
};

// A take-back: the count goes back with every move taken, down to the start of
// the game or the set-up, and the game is as it was when that many moves stood.
void checkTakeBack(const Before& before, const XboardSession& session, int32_t wanted,
                   const RecordPrints& prints, const char* line) {
    const Position& board = session.engine.position();
    const int32_t taken = before.recorded - board.recordedMoves();
    fuzzRequire(taken == (before.recorded < wanted ? before.recorded : wanted),
                "a take-back took the wrong number of moves", line);
    fuzzRequire(board.ply() == before.ply - taken, "a take-back miscounted the half-moves", line);
    const uint64_t expected = prints.at(board.recordedMoves());
    fuzzRequire(expected == 0 || expected == gamePrint(board),
                "a take-back did not give back the game as it was", line);
}

bool handleOneLine(XboardSession& session, SearchBudget& budget, RecordPrints& prints,
                   const char* line) {
    Engine& engine = session.engine;
    Position& board = engine.position();
    const bool white = engine.position().whiteToMove();
    // Only a go asks whether the rules apply before the line.
    const bool go = !session.edit && kindOf(line) == Kind::Go;
    const Before before{markGame(board),
                        engine.getMaxDepth(),
                        board.ply(),
                        session.forceMode,
                        session.edit.has_value(),
                        session.post,
                        session.analyzing,
                        session.positionRefused,
                        board.recordedMoves(),
                        go && full_rules::positionIsLegal(board, white)};
    LineRun run;
    if (!runLine(session, budget, line, startsWith(line, "quit"), handleXboardLine, run)) {
        return false;
    }
    const Kind kind = before.editing ? Kind::Other : kindOf(line);
    if (kind == Kind::Depth) {
        checkDepthAfter(engine, line + std::strlen("sd "), before.depth);
    } else {
        fuzzRequire(engine.getMaxDepth() == before.depth, "the depth changed", line);
    }
    const bool mayChange = before.editing || kind == Kind::Move || kind == Kind::Go ||
                           kind == Kind::New || kind == Kind::Undo || kind == Kind::Remove ||
                           kind == Kind::Setboard;
    if (!mayChange) {
        fuzzRequire(gameUnchanged(before.game, board), "a line that is no move changed the game",
                    line);
    }
    if (kind == Kind::Undo || kind == Kind::Remove) {
        checkTakeBack(before, session, kind == Kind::Undo ? 1 : 2, prints, line);
    }
    // A new game or a set-up starts the record afresh.
    if (kind == Kind::New || kind == Kind::Setboard || (before.editing && !session.edit)) {
        prints.clear();
    }
    prints.noteAfter(board, before.recorded, board.recordedMoves());
    checkReplies(before, session, run.output, line);
    return run.result == LineResult::Continue;
}

// The long game in force mode, as an interface replays a game; every move's game is
// noted, so that take-backs into it are held to it.
void playLongGame(XboardSession& session, RecordPrints& prints) {
    handleXboardLine(session, "force\n");
    const Position& board = session.engine.position();
    for (const std::string& move : longGameMoves()) {
        const int32_t recorded = board.recordedMoves();
        handleXboardLine(session, (move + "\n").c_str());
        prints.noteAfter(board, recorded, board.recordedMoves());
    }
    finishLongGame(board);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setUpFrontEndStreams();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine engine;
    engine.useLog(g_fuzzLog);
    engine.setLogFile(engine.log());
    startFuzzGame(engine);
    XboardSession session(engine);
    static RecordPrints prints;
    prints.clear();
    prints.noteAfter(engine.position(), 0, 0);
    runLineInput(
        engine, data, size, LineCut::Pieces, [&] { playLongGame(session, prints); },
        [&](SearchBudget& budget, const char* line) {
            return handleOneLine(session, budget, prints, line);
        });
    return 0;
}
