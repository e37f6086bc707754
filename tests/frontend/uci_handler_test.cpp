// The UCI line handler in-process: every command, and every refusal leaving the
// game as it was with one "info string" line.

#include <algorithm>
#include <string>
#include <thread>

#include "board/position_setup.h"
#include "robustness/board_consistency.h"
#include "search/search_threads.h"
#include "uci_session.h"

namespace {

// The board as the placement field of its FEN, for comparing whole positions.
std::string placement(const Position& board) {
    // Only the first FEN field is kept, the text up to the first space. The side to move, castling
    // rights and en passant square are therefore not compared here, which is why tests that care
    // about the turn check the ply as well.
    const std::string fen = setup::fenOf(board, true);
    return fen.substr(0, fen.find(' '));
}

// Both constants hold a placement field alone, in the form placement() returns, so a full FEN here
// would match nothing.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
// The position the refusal tests set up first. It differs from the start in both board and ply, so
// a refusal that wrongly reset the game would show. White can also take on d5 in it, which gives
// the last check of the refused-position test a clear best move.
constexpr const char* AFTER_E4_D5 = "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR";

using UciHandler = UciSessionTest;

// The Threads option offers 1 to the machine's threads (or more, when the
// environment set more), and shows the count the engine has now.
uint32_t mostThreads(const Engine& engine) {
    // hardware_concurrency() may return 0 when the count is not known, so 1u keeps the range from
    // being empty. With 8 hardware threads and an engine set to 12 the result is 12; with the
    // engine at 4 it is 8. The three values must share one type for the initializer list to
    // compile.
    return std::max({1u, std::thread::hardware_concurrency(), engine.threads()});
}

// The default shown is the engine's count at the time of the call, so this has to be built from
// the same engine state that the reply to "uci" sees.
std::string threadsOption(const Engine& engine) {
    return "option name Threads type spin default " + std::to_string(engine.threads()) +
           " min 1 max " + std::to_string(mostThreads(engine)) + "\n";
}

TEST_F(UciHandler, UciNamesTheEngineAndItsOptions) {
    // The whole reply is compared as one string, so the order of the options, their spacing and
    // the closing uciok are all part of the check. A new option or a changed default or limit has
    // to be entered here too.
    EXPECT_EQ(send("uci\n"),
              "id name Quorvel 0.42\n"
              "id author the Quorvel developers\n"
              "option name MultiPV type spin default 1 min 1 max 8\n" +
                  threadsOption(engine) +
                  "option name Depth type spin default 41 min 1 max 41\n"
                  "option name Hash type spin default 256 min 0 max 16384\n"
                  "option name Clear Hash type button\n"
                  "option name Ponder type check default false\n"
                  "option name Move Overhead type spin default 50 min 0 max 10000\n"
                  "option name Classic Search type check default false\n"
                  "uciok\n");
}

TEST_F(UciHandler, ThreadsSetsTheSearchThreads) {
    // Kept so that the count can be put back at the end, since the test itself brings it down to
    // 1.
    const uint32_t before = engine.threads();
    const std::string most = std::to_string(mostThreads(engine));
    EXPECT_EQ(send("setoption name threads value 1\n"), "");
    EXPECT_EQ(engine.threads(), 1u);
    const std::string beyond = std::to_string(mostThreads(engine) + 1);
    // One value below the range, one above it and one that is no number: all three get the same
    // message, and the count stays at the 1 set before.
    for (const std::string& value : {std::string("0"), beyond, std::string("all")}) {
        EXPECT_EQ(send("setoption name Threads value " + value + "\n"),
                  "info string option Threads takes a value from 1 to " + most + "\n")
            << value;
        EXPECT_EQ(engine.threads(), 1u) << value;
    }
    // Set on the engine directly, without going through the option's parser. The checks above are
    // EXPECTs, which carry on after a failure, so a failed one does not keep this line from
    // running.
    engine.setThreads(before);
}

TEST_F(UciHandler, IsReadyAnswersReadyOk) {
    EXPECT_EQ(send("isready\n"), "readyok\n");
    EXPECT_EQ(send("isready"), "readyok\n");  // a last line without its newline
    // Blanks before the command and a carriage return after it, as in Windows line ends, do not
    // hide the command.
    EXPECT_EQ(send("  isready \r\n"), "readyok\n");
}

TEST_F(UciHandler, WordsBeforeTheCommandAreSkipped) {
    // An unknown first word does not spoil the line: the handler goes on to the next word and acts
    // on the first command it knows.
    EXPECT_EQ(send("joho isready\n"), "readyok\n");
}

TEST_F(UciHandler, QuietCommandsSayNothing) {
    for (const char* line :
         {"debug on\n", "debug off\n", "register later\n", "register name Someone code 1\n",
          "stop\n", "ponderhit\n", "\n", " \t\r\n", ""}) {
        // Taken afresh for each line, so a change to the board is reported against the line that
        // made it.
        const consistency::Snapshot before(engine.position());
        EXPECT_EQ(send(line), "") << line;
        // A blank or empty line must not be mistaken for the end of the input: the loop carries
        // on.
        EXPECT_EQ(lastResult(), LineResult::Continue) << line;
        EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << line;
    }
}

TEST_F(UciHandler, UnknownCommandsAreIgnored) {
    // None of these lines holds a known command at any word. "UCI" is among them because commands
    // must be in lower case, unlike option names, which are taken in any case.
    for (const char* line : {"xboard\n", "usermove e2e4\n", "UCI\n", "e2e4\n", "new\n"}) {
        const consistency::Snapshot before(engine.position());
        EXPECT_EQ(send(line), "") << line;
        EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << line;
    }
}

TEST_F(UciHandler, QuitEndsTheLoopWithoutAWord) {
    EXPECT_EQ(send("quit\n"), "");
    EXPECT_EQ(lastResult(), LineResult::Quit);
    // Leading unknown words are skipped before quit just as they are before isready.
    send("garbage quit\n");
    EXPECT_EQ(lastResult(), LineResult::Quit);
}

TEST_F(UciHandler, UciNewGameStartsAgain) {
    // Three plies with a capture, so that both the placement and the ply differ from those of a
    // new game and each check below can fail by itself.
    send("position startpos moves e2e4 d7d5 e4d5\n");
    EXPECT_EQ(send("ucinewgame\n"), "");
    EXPECT_EQ(placement(engine.position()), START);
    EXPECT_EQ(engine.position().ply(), 0);
}

// One setoption line and the state of five options after it, not just of the one it names, so a
// line that changes a second option is caught.
struct OptionCase {
    const char* line;
    uint32_t multiPv;
    uint32_t depth;
    uint32_t hashMiB;
    bool ponder;
    int64_t moveOverheadMs;
};

TEST_F(UciHandler, SetOptionTakesNamesInAnyCase) {
    // The rows run in order in one session and their effects add up: the second sets MultiPV to 8,
    // so the third, which sets Depth to 1, still expects 8. A row added, removed or moved changes
    // what the later rows must expect. The rows also show that extra blanks inside a name, a plus
    // sign before a number and the word value with nothing after it for Clear Hash are accepted.
    const OptionCase cases[] = {
        {"setoption name MultiPV value 3\n", 3, 41, DEFAULT_HASH_MIB, false, 50},
        {"setoption name multipv value 8\n", 8, 41, DEFAULT_HASH_MIB, false, 50},
        {"setoption name DEPTH value 1\n", 8, 1, DEFAULT_HASH_MIB, false, 50},
        {"setoption  name   Depth   value  12 \r\n", 8, 12, DEFAULT_HASH_MIB, false, 50},
        {"setoption name MultiPV value +2\n", 2, 12, DEFAULT_HASH_MIB, false, 50},
        {"setoption name Hash value 0\n", 2, 12, 0, false, 50},
        {"setoption name hash value 128\n", 2, 12, 128, false, 50},
        {"setoption name Ponder value true\n", 2, 12, 128, true, 50},
        {"setoption name PONDER value False\n", 2, 12, 128, false, 50},
        {"setoption name Move Overhead value 0\n", 2, 12, 128, false, 0},
        {"setoption name move  overhead value 10000\n", 2, 12, 128, false, 10000},
        {"setoption name Clear Hash\n", 2, 12, 128, false, 10000},
        {"setoption name clear hash value\n", 2, 12, 128, false, 10000},
    };
    for (const OptionCase& c : cases) {
        EXPECT_EQ(send(c.line), "") << c.line;
        // MultiPV and Hash are read back from the engine, the other three from the session's
        // options, because that is where the handler puts them.
        EXPECT_EQ(engine.multiPv(), c.multiPv) << c.line;
        EXPECT_EQ(session.options.depth, c.depth) << c.line;
        EXPECT_EQ(engine.hashMib(), c.hashMiB) << c.line;
        EXPECT_EQ(session.options.ponder, c.ponder) << c.line;
        EXPECT_EQ(session.options.moveOverheadMs, c.moveOverheadMs) << c.line;
    }
}

TEST_F(UciHandler, SetOptionRefusalsLeaveTheOptions) {
    // The long row of nines fits no 64-bit integer and must be refused as out of range, not
    // wrapped into some smaller number. "Multi PV" is unknown because the blank counts as part of
    // a name, as it does in "Move Overhead". With the word name but nothing after it the name is
    // empty, so the message ends in a blank; without the word name the usage line comes instead.
    const std::pair<const char*, const char*> cases[] = {
        {"setoption name MultiPV value 9\n", "option MultiPV takes a value from 1 to 8"},
        {"setoption name MultiPV value 0\n", "option MultiPV takes a value from 1 to 8"},
        {"setoption name MultiPV value two\n", "option MultiPV takes a value from 1 to 8"},
        {"setoption name MultiPV value 2 3\n", "option MultiPV takes a value from 1 to 8"},
        {"setoption name MultiPV\n", "option MultiPV takes a value from 1 to 8"},
        {"setoption name Depth value 42\n", "option Depth takes a value from 1 to 41"},
        {"setoption name Depth value 99999999999999999999999\n",
         "option Depth takes a value from 1 to 41"},
        {"setoption name Hash value -1\n", "option Hash takes a value from 0 to 16384"},
        {"setoption name Hash value 16385\n", "option Hash takes a value from 0 to 16384"},
        {"setoption name Move Overhead value 10001\n",
         "option Move Overhead takes a value from 0 to 10000"},
        {"setoption name Ponder value yes\n", "option Ponder takes true or false"},
        {"setoption name Ponder\n", "option Ponder takes true or false"},
        {"setoption name Clear Hash value now\n", "option Clear Hash takes no value"},
        {"setoption name UCI_AnalyseMode value true\n", "unknown option: UCI_AnalyseMode"},
        {"setoption name Multi PV value 2\n", "unknown option: Multi PV"},
        {"setoption name\n", "unknown option: "},
        {"setoption MultiPV value 2\n", "setoption needs: name <option> value <value>"},
        {"setoption\n", "setoption needs: name <option> value <value>"},
    };
    for (const auto& [line, reason] : cases) {
        EXPECT_EQ(send(line), std::string("info string ") + reason + "\n") << line;
        // The expected values are the defaults, so the test relies on starting with untouched
        // options. All five are checked after each line, whichever option it named.
        EXPECT_EQ(engine.multiPv(), 1u) << line;
        EXPECT_EQ(session.options.depth, 41u) << line;
        EXPECT_EQ(engine.hashMib(), DEFAULT_HASH_MIB) << line;
        EXPECT_FALSE(session.options.ponder) << line;
        EXPECT_EQ(session.options.moveOverheadMs, DEFAULT_MOVE_OVERHEAD_MS) << line;
    }
}

TEST_F(UciHandler, PositionPlaysTheMoves) {
    EXPECT_EQ(send("position startpos moves e2e4 d7d5\n"), "");
    EXPECT_EQ(placement(engine.position()), AFTER_E4_D5);
    EXPECT_EQ(engine.position().ply(), 2);
    // The next position starts afresh rather than adding to the game.
    EXPECT_EQ(send("position startpos moves e2e4\n"), "");
    EXPECT_EQ(placement(engine.position()), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
    EXPECT_EQ(engine.position().ply(), 1);
    EXPECT_EQ(send("position startpos\n"), "");
    EXPECT_EQ(placement(engine.position()), START);
    // The word moves with nothing after it is an empty list, not an error.
    EXPECT_EQ(send("position startpos moves\n"), "");
    EXPECT_EQ(engine.position().ply(), 0);
}

TEST_F(UciHandler, PositionKnowsCastlingEnPassantAndPromotion) {
    // Both sides castle short, then a pawn runs to promote with a capture.
    send("position startpos moves e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 e1g1 e8g8\n");
    EXPECT_EQ(placement(engine.position()),
              "rnbq1rk1/pppp1ppp/5n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1");
    // The white pawn goes from e5 to the empty d6 and the black pawn on d5 disappears, which is
    // why the fifth rank is empty in the expected placement.
    send("position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6\n");
    EXPECT_EQ(placement(engine.position()), "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR");
    // The pawn takes on g5, h6 and g7 and then takes the rook on h8 as it promotes. These are nine
    // moves in all, hence the ply of 9.
    send("position startpos moves h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 a7a6 g7h8q\n");
    EXPECT_EQ(placement(engine.position()), "rnbqk1nQ/1ppppp2/p7/8/8/8/PPPPPPP1/RNBQKBNR");
    EXPECT_EQ(engine.position().ply(), 9);
}

TEST_F(UciHandler, PositionFromFen) {
    // The castling right makes the king and rook unmoved, so White may castle.
    EXPECT_EQ(send("position fen 4k3/8/8/8/8/8/4P3/4K2R w K - 0 1 moves e1g1\n"), "");
    EXPECT_EQ(placement(engine.position()), "4k3/8/8/8/8/8/4P3/5RK1");
    // After a FEN only the parity of the ply is checked: odd means Black is to move, as after
    // White's castling, and even means White.
    EXPECT_EQ(engine.position().ply() % 2, 1);
    // Without it, the king two squares along is no move.
    EXPECT_EQ(send("position fen 4k3/8/8/8/8/8/4P3/4K2R w - - 0 1 moves e1g1\n"),
              "info string illegal move: e1g1\n");
    // Black to move, the counters missing; the en passant square allows the capture.
    EXPECT_EQ(send("position fen 4k3/8/8/8/3Pp3/8/8/4K3 b - d3 moves e4d3\n"), "");
    EXPECT_EQ(placement(engine.position()), "4k3/8/8/8/8/3p4/8/4K3");
    EXPECT_EQ(engine.position().ply() % 2, 0);
    // The same board with a dash for the en passant square: nothing says that d4 has just
    // double-stepped, so the capture is refused.
    EXPECT_EQ(send("position fen 4k3/8/8/8/3Pp3/8/8/4K3 b - - moves e4d3\n"),
              "info string illegal move: e4d3\n");
}

TEST_F(UciHandler, PromotionMakesThePieceNamed) {
    // The same eight moves lead up to each row, and only the last letter differs. The new piece
    // stands on h8 in upper case, since it is White's.
    const std::pair<const char*, const char*> cases[] = {
        {"g7h8q", "rnbqk1nQ/1ppppp2/p7/8/8/8/PPPPPPP1/RNBQKBNR"},
        {"g7h8r", "rnbqk1nR/1ppppp2/p7/8/8/8/PPPPPPP1/RNBQKBNR"},
        {"g7h8b", "rnbqk1nB/1ppppp2/p7/8/8/8/PPPPPPP1/RNBQKBNR"},
        {"g7h8n", "rnbqk1nN/1ppppp2/p7/8/8/8/PPPPPPP1/RNBQKBNR"},
    };
    for (const auto& [move, position] : cases) {
        EXPECT_EQ(send(std::string("position startpos moves h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 "
                                   "a7a6 ") +
                       move + "\n"),
                  "")
            << move;
        EXPECT_EQ(placement(engine.position()), position) << move;
    }
}

TEST_F(UciHandler, FenRefusalsLeaveTheGame) {
    send("position startpos moves e2e4 d7d5\n");
    // Each row is meant to fail one check only. "xyz w - -" has its four fields and so gets as far
    // as the piece letters, and sixteen queens with a king make seventeen white pieces. The move
    // counters may be left out, so a FEN of four fields is not refused for its length.
    const std::pair<const char*, const char*> cases[] = {
        {"position fen\n", "the FEN has fewer than four fields"},
        {"position fen 8/8/8/8/8/8/8/8 w\n", "the FEN has fewer than four fields"},
        {"position fen xyz w - -\n", "an unknown piece letter in the placement"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra\n", "text follows the FEN"},
        {"position fen 4k3/8/8/8/8/8/8/4K2K w - - 0 1\n", "a side has more than one king"},
        {"position fen 4k2P/8/8/8/8/8/8/4K3 w - -\n", "a pawn on the first or last rank"},
        {"position fen QQQQQQQQ/QQQQQQQQ/8/8/8/8/8/K6k w - - 0 1\n",
         "more than 16 pieces of one side"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - e3 0 1\n",
         "the en passant square names no pawn that has just double-stepped"},
        // White to move could take the king.
        {"position fen 4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1\n", "the side not to move is in check"},
    };
    for (const auto& [line, reason] : cases) {
        const consistency::Snapshot before(engine.position());
        EXPECT_EQ(send(line), std::string("info string fen refused: ") + reason + "\n") << line;
        EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << line;
        EXPECT_EQ(engine.position().ply(), 2) << line;
    }
}

TEST_F(UciHandler, PositionRefusalsLeaveTheGame) {
    send("position startpos moves e2e4 d7d5\n");
    // Several rows play legal moves before the bad one, and these must not stay on the board
    // either: the line is taken whole or not at all. In the check rows the knight on g4 covers e3,
    // the queen on h5 gives check through g6 and f7, and the bishop on b4 pins the knight on c3.
    // In the castling rows the bishop on b4 gives check along the open diagonal, and the one on a6
    // attacks f1, which the king would cross.
    const std::pair<const char*, const char*> cases[] = {
        {"position\n", "position needs startpos or fen"},
        {"position middlegame\n", "unknown word in position: middlegame"},
        {"position startpos e2e4\n", "unknown word in position: e2e4"},
        {"position startpos moves e2e5\n", "illegal move: e2e5"},
        {"position startpos moves e7e5\n", "illegal move: e7e5"},  // Black's pawn, White to move
        {"position startpos moves e2e4 e7e5 e4e5\n", "illegal move: e4e5"},
        {"position startpos moves e2e4 e7e5 e2\n", "not a move: e2"},
        {"position startpos moves e2e4 e7e5 E2E4\n", "not a move: E2E4"},
        {"position startpos moves e2e4 e7e5 e2e4e5\n", "not a move: e2e4e5"},
        {"position startpos moves e2e4 e7e5 g1f3q\n", "only a promotion has a fifth letter: g1f3q"},
        // The king may not step into check, stay in it or be left open to it ...
        {"position startpos moves e2e4 g8f6 e1e2 f6g4 e2e3\n", "illegal move: e2e3"},
        {"position startpos moves e2e4 f7f6 d1h5 a7a6\n", "illegal move: a7a6"},
        {"position startpos moves e2e4 f7f6 d1h5 e8f7\n", "illegal move: e8f7"},
        {"position startpos moves d2d4 e7e6 b1c3 f8b4 c3e4\n", "illegal move: c3e4"},
        // ... nor castle out of check or across an attacked square.
        {"position startpos moves d2d4 e7e6 g1f3 b7b6 e2e3 a7a6 f1e2 f8b4 e1g1\n",
         "illegal move: e1g1"},
        {"position startpos moves e2e3 b7b6 g1f3 c8a6 g2g3 a6b5 f1g2 b5a6 e1g1\n",
         "illegal move: e1g1"},
        // En passant only right after the double step.
        {"position startpos moves e2e4 a7a6 e4e5 d7d5 b1c3 a6a5 e5d6\n", "illegal move: e5d6"},
        // A promotion names its piece.
        {"position startpos moves h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 a7a6 g7h8\n",
         "a promotion needs the piece's letter: g7h8"},
        {"position startpos moves h2h4 g7g5 h4g5 h7h6 g5h6 f8g7 h6g7 a7a6 g7h8k\n",
         "unknown promotion piece: g7h8k"},
    };
    for (const auto& [line, reason] : cases) {
        const consistency::Snapshot before(engine.position());
        EXPECT_EQ(send(line), std::string("info string ") + reason + "\n") << line;
        EXPECT_TRUE(consistency::Snapshot(engine.position()) == before) << line;
        // The snapshot only shows that this line changed nothing; the placement and the ply tie
        // the board to the game set up at the top.
        EXPECT_EQ(placement(engine.position()), AFTER_E4_D5) << line;
        EXPECT_EQ(engine.position().ply(), 2) << line;
    }
}

// After a refused position the board holds an earlier one, not the interface's
// game: every go is answered with no move until a position is accepted.
TEST_F(UciHandler, AfterARefusedPositionThereIsNoPosition) {
    // A go still needs a bestmove, or the interface would wait for one without end; 0000 is UCI's
    // null move.
    constexpr const char* NO_POSITION =
        "info string no position: the last position command was refused\nbestmove 0000\n";
    // One refusal of each kind: an illegal move, a bad FEN and an unknown word.
    const char* refusals[] = {
        "position startpos moves e2e4 e7e5 e4e5\n",
        "position fen 4k3/8/8/8/8/8/8/4K2K w - - 0 1\n",
        "position middlegame\n",
    };
    for (const char* refused : refusals) {
        send("position startpos moves e2e4 d7d5\n");
        // rfind with a start of 0 can match only at the beginning, so this asks whether the answer
        // starts with "info string ".
        EXPECT_EQ(send(refused).rfind("info string ", 0), 0u) << refused;
        for (const char* go : {"go depth 1\n", "go depth 1\n", "go infinite\n", "go perft 1\n",
                               "go searchmoves e4d5\n", "go mate 0\n"}) {
            // "go depth 1" comes twice in a row because answering the first must not clear the
            // refused state. "go infinite" is answered at once too, without waiting for a stop.
            EXPECT_EQ(send(go), NO_POSITION) << refused << go;
        }
        // Neither a new game nor an option ends it; an accepted position does.
        send("ucinewgame\n");
        send("setoption name MultiPV value 1\n");
        EXPECT_EQ(send("go depth 1\n"), NO_POSITION) << refused;
        EXPECT_EQ(send("position startpos moves e2e4 d7d5\n"), "");
        const std::string answer = send("go depth 1\n");
        // The answer has info lines before its last line, so only the text from the last
        // "bestmove" on is compared. Taking the pawn on d5 shows that the search ran on the newly
        // accepted position.
        EXPECT_EQ(answer.substr(answer.rfind("bestmove")), "bestmove e4d5\n");
    }
}

// A knight and the black king step out and back until the king's history, which
// starts with the move a set-up gives it, is full: the position that names one more
// step is refused, and the go after it must not answer from the earlier game.
TEST_F(UciHandler, AGameTooLongForTheBoardLeavesNoPosition) {
    std::string line = "position fen 4k3/8/8/8/8/8/8/4K1N1 w - - 0 1 moves";
    for (int trip = 0; trip < 123; ++trip)
        line += " g1f3 e8d8 f3g1 d8e8";
    // Each trip has two king steps, so 123 trips name 246. By the rules of chess the refused step
    // is a legal one; the board has no room left for it, and the message is the same as for an
    // illegal move. It names e8d8, the first king step of a trip, so the history fills after a
    // whole number of trips.
    EXPECT_EQ(send(line + "\n"), "info string illegal move: e8d8\n");
    EXPECT_EQ(send("go depth 1\n"),
              "info string no position: the last position command was refused\nbestmove 0000\n");
}

}  // namespace
