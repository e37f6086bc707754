#include "frontend/xboard/handler.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/status.h"
#include "frontend/coordinate_moves.h"
#include "frontend/depth_text.h"
#include "frontend/input_reader.h"
#include "frontend/protocol_limits.h"
#include "frontend/protocol_output.h"
#include "frontend/quit_watch.h"
#include "frontend/xboard/search.h"

namespace {

bool isQuitLine(const char* line);

// The interface's Move Now. Idle it asks for nothing, and nothing answers it.
bool isMoveNowLine(const char* line) {
    return std::strcmp(line, "?\n") == 0;
}

// The engine moves for the side to move. When it has no move, the result line
// is sent and the handler waits in force mode. A search stopped by quit or the end
// of input leaves all as it was; one cut short by Move Now plays what it found.
void makeEngineMove(XboardSession& session) {
    SearchEnd end = SearchEnd::Stopped;
    std::atomic<bool> moveNow{false};
    {
        const QuitWatch watch(session.engine, session.input, isQuitLine, session.quitHeard,
                              isMoveNowLine, &moveNow);
        end = searchEngineMove(session.engine, session.post);
    }
    if (end == SearchEnd::Stopped && moveNow.load() && !session.quitHeard.load()) {
        end = playMoveNow(session.engine);
    }
    if (end == SearchEnd::Stopped) return;
    if (end == SearchEnd::NoMove) {
        sendResult(session.engine.log(), session.engine.position(),
                   session.engine.position().whiteToMove());
        session.forceMode = true;
        return;
    }
    char reply[REPLY_BUFFER_SIZE];
    std::snprintf(reply, sizeof reply, "move %s\n", session.engine.getMoveText());
    sendLine(session.engine.log(), reply);
}

void refuseMove(XboardSession& session, const char* moveText) {
    sendIllegalMove(session.engine.log(), session.engine.position(), moveText);
    session.forceMode = true;
}

// The position or the side to move may have changed: analyze mode starts afresh.
void positionChanged(XboardSession& session) {
    session.analysisDue = true;
}

// The move the text names, made when the piece's generator lists it.
bool makeUserMove(XboardSession& session, const char* moveText) {
    Position& board = session.engine.position();
    MoveWord move = 0;
    std::string reason;  // every refusal gets the same answer
    return readCoordinateMove(board, board.whiteToMove(), moveText, XBOARD_MOVES, move, reason) &&
           !isMoveRefused(board.userMove(move));
}

// A move from the interface, given with "usermove" or bare. A refused one is answered
// in every mode, since the interface must learn that the boards differ; a made one
// only outside force mode. After a refused set-up the boards differ already.
void playUserMove(XboardSession& session, const char* moveText) {
    if (session.positionRefused || !makeUserMove(session, moveText)) {
        refuseMove(session, moveText);
        return;
    }
    positionChanged(session);
    if (!session.forceMode) makeEngineMove(session);
}

// Takes back up to `count` moves of the game, each one half-move off the count, so
// the side to move stays right; nothing before the game's start or the last set-up.
void takeBackMoves(XboardSession& session, int count) {
    int taken = 0;
    while (taken < count && session.engine.takeBack())
        ++taken;
    positionChanged(session);
}

constexpr const char* QUIT_WORD = "quit";
constexpr const char* ILLEGAL_POSITION = "tellusererror Illegal position\n";

// A set-up the engine cannot hold: the board stays as it was, the interface is told,
// and moves are refused until the next set-up or new game.
void refuseSetUp(XboardSession& session) {
    session.positionRefused = true;
    sendLine(session.engine.log(), ILLEGAL_POSITION);
}

// The end of a set-up, which the board took or refused as `refusal` says. True when
// it was taken.
bool finishSetUp(XboardSession& session, setup::Refusal refusal) {
    positionChanged(session);
    session.positionRefused = false;
    if (refusal == nullptr) return true;
    refuseSetUp(session);
    return false;
}

// A line between "edit" and ".". At "." the position replaces the board, or the
// board stays as it was before "edit" and the interface is told. A line that is no
// subcommand is ignored, except "quit", which ends the program in every state.
LineResult onEditLine(XboardSession& session, const char* line) {
    const setup::EditMode::Step step = session.edit->handle(line);
    if (step == setup::EditMode::Step::UNKNOWN) {
        const bool quit = std::strncmp(line, QUIT_WORD, std::strlen(QUIT_WORD)) == 0;
        return quit ? LineResult::Quit : LineResult::Continue;
    }
    // Edit mode keeps the side to move, so the count starts again with its parity.
    if (step == setup::EditMode::Step::DONE) {
        const setup::Description position = session.edit->position();
        session.edit.reset();
        finishSetUp(session, setup::applyPosition(position, session.engine.position()));
    }
    return LineResult::Continue;
}

LineResult onBlack(XboardSession& session, const char*) {
    Position& board = session.engine.position();
    if (board.whiteToMove()) board.passTurn();
    positionChanged(session);
    return LineResult::Continue;
}

LineResult onWhite(XboardSession& session, const char*) {
    Position& board = session.engine.position();
    if (!board.whiteToMove()) board.passTurn();
    positionChanged(session);
    return LineResult::Continue;
}

LineResult onForce(XboardSession& session, const char*) {
    session.forceMode = true;
    return LineResult::Continue;
}

// Edit mode starts from the board as it stands; the side to move stays.
LineResult onEdit(XboardSession& session, const char*) {
    session.edit.emplace(session.engine.position(), session.engine.position().whiteToMove());
    return LineResult::Continue;
}

// In any mode but analyze mode, which makes no move: the engine leaves force mode and
// plays the side to move. With no move left, the result line puts it back into force
// mode.
// After a refused set-up there is no position to move in: the engine's own board is
// not the interface's, so a move made on it would put the two out of step.
constexpr const char* GO_WITHOUT_POSITION = "Error (no position): go\n";

LineResult onGo(XboardSession& session, const char*) {
    if (session.analyzing) return LineResult::Continue;
    if (session.positionRefused) {
        sendLine(session.engine.log(), GO_WITHOUT_POSITION);
        return LineResult::Continue;
    }
    session.forceMode = false;
    makeEngineMove(session);
    return LineResult::Continue;
}

// A new game leaves force mode too, or the first move of the next game after a
// result line would never be answered; analyze mode stays, and analyses the new game.
LineResult onNew(XboardSession& session, const char*) {
    session.engine.newGame();
    session.forceMode = session.analyzing;
    session.positionRefused = false;
    positionChanged(session);
    return LineResult::Continue;
}

// The count starts again from the parity of the position's side to move.
LineResult onSetboard(XboardSession& session, const char* fen) {
    finishSetUp(session, setup::loadFen(fen, session.engine.position()));
    return LineResult::Continue;
}

LineResult onPost(XboardSession& session, const char*) {
    session.post = true;
    return LineResult::Continue;
}

LineResult onNopost(XboardSession& session, const char*) {
    session.post = false;
    return LineResult::Continue;
}

// Analyze mode is force mode with a search: after "exit" the engine stays in force
// mode until "go" or a new game.
LineResult onAnalyze(XboardSession& session, const char*) {
    session.analyzing = true;
    session.forceMode = true;
    positionChanged(session);
    return LineResult::Continue;
}

LineResult onExit(XboardSession& session, const char*) {
    session.analyzing = false;
    return LineResult::Continue;
}

// The status of the analysis, in analyze mode only.
LineResult onStatus(XboardSession& session, const char*) {
    if (session.analyzing)
        session.analysis.send(session.engine.log(), session.engine.searcher().rootProgress());
    return LineResult::Continue;
}

LineResult onProtover(XboardSession& session, const char*) {
    FILE* const log = session.engine.log();
    sendFormatted(log, "feature usermove=1\n");
    sendFormatted(log, "feature myname=\"%s\"\n", ENGINE_NAME);
    sendFormatted(log, "feature setboard=1 analyze=1 ping=1 sigint=0\n");
    sendFormatted(log, "feature done=1\n");
    return LineResult::Continue;
}

// Lines are carried out one after the other, so by now every earlier one is done;
// during an analysis it is answered at once, as every line before it is done too.
// The token is the rest of the piece, which may fill it: the reply is as long as it.
LineResult onPing(XboardSession& session, const char* number) {
    const std::string reply = "pong " + std::string(number, std::strcspn(number, "\r\n")) + "\n";
    sendLine(session.engine.log(), reply.c_str());
    return LineResult::Continue;
}

LineResult onRemove(XboardSession& session, const char*) {
    takeBackMoves(session, 2);
    return LineResult::Continue;
}

LineResult onUndo(XboardSession& session, const char*) {
    takeBackMoves(session, 1);
    return LineResult::Continue;
}

LineResult onQuit(XboardSession&, const char*) {
    return LineResult::Quit;
}

LineResult onDepth(XboardSession& session, const char* depthText) {
    session.engine.setMaxDepth(parseDepthText(depthText));
    return LineResult::Continue;
}

LineResult onUserMove(XboardSession& session, const char* moveText) {
    playUserMove(session, moveText);
    return LineResult::Continue;
}

LineResult onXboard(XboardSession& session, const char*) {
    sendFormatted(session.engine.log(), "\n");
    return LineResult::Continue;
}

LineResult ignoreLine(XboardSession&, const char*) {
    return LineResult::Continue;
}

struct XboardCommand {
    const char* word;  // compared with the start of the line, trailing blank included
    LineResult (*action)(XboardSession&, const char* rest);
};

// Searched in this order; the first word the line starts with wins.
constexpr XboardCommand COMMANDS[] = {
    {".", onStatus},
    {"analyze", onAnalyze},
    {"black", onBlack},
    {"edit", onEdit},
    {"exit", onExit},
    {"force", onForce},
    {"go", onGo},
    {"new", onNew},
    {"nopost", onNopost},
    {"hard", ignoreLine},
    {"ping ", onPing},
    {"post", onPost},
    {"protover", onProtover},
    {QUIT_WORD, onQuit},
    {"random", ignoreLine},
    {"rejected", ignoreLine},
    {"remove", onRemove},
    {"sd ", onDepth},
    {"setboard ", onSetboard},
    {"undo", onUndo},
    {"usermove ", onUserMove},
    {"variant", ignoreLine},
    {"white", onWhite},
    {"xboard", onXboard},
};

// Four characters of coordinates and the newline. The digit in second place keeps
// five-letter commands such as easy, draw or hint from passing as moves.
constexpr std::size_t BARE_MOVE_LENGTH = 5;

// A promotion as GNOME Chess sends it, e7e8n: full coordinates, a letter, and the
// newline. The move decides whether the letter is one a pawn may promote to.
constexpr std::size_t BARE_PROMOTION_LENGTH = 6;

bool isFileLetter(char c) {
    return c >= 'a' && c <= 'h';
}
bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}
bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBarePromotion(const char* line) {
    return isFileLetter(line[0]) && isRankDigit(line[1]) && isFileLetter(line[2]) &&
           isRankDigit(line[3]) && isAsciiLetter(line[4]) && line[5] == '\n';
}

bool isBareMove(const char* line) {
    const std::size_t length = std::strlen(line);
    if (length == BARE_PROMOTION_LENGTH) return isBarePromotion(line);
    return length == BARE_MOVE_LENGTH && isFileLetter(line[0]) && line[1] >= '0' && line[1] <= '9';
}

const XboardCommand* commandOf(const char* line) {
    for (const XboardCommand& command : COMMANDS) {
        if (std::strncmp(line, command.word, std::strlen(command.word)) == 0) return &command;
    }
    return nullptr;
}

bool isQuitLine(const char* line) {
    const XboardCommand* command = commandOf(line);
    return command != nullptr && command->action == onQuit;
}

}  // namespace

LineResult handleXboardLine(XboardSession& session, const char* line) {
    logLineRead(session.engine.log(), PROTOCOL_READ_PREFIX, line);
    if (session.edit) return onEditLine(session, line);
    if (const XboardCommand* command = commandOf(line)) {
        return command->action(session, line + std::strlen(command->word));
    }
    if (isBareMove(line)) playUserMove(session, line);
    return LineResult::Continue;
}

void xboardLoop(XboardSession& session, InputReader& input) {
    // During an analysis the status request and ping are answered as they arrive.
    const AnswerAtOnce answer = [&session](const char* line) {
        const XboardCommand* command = commandOf(line);
        if (command == nullptr || (command->action != onStatus && command->action != onPing)) {
            return false;
        }
        handleXboardLine(session, line);
        return true;
    };
    InputPiece line;
    for (;;) {
        if (session.analyzing && session.analysisDue && !session.edit && !session.positionRefused) {
            session.analysisDue =
                !runAnalysis(session.engine, input, session.post, session.analysis, answer);
        }
        if (!input.next(line)) return;
        if (handleXboardLine(session, line) == LineResult::Quit) return;
    }
}
