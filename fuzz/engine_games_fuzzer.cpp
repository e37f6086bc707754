// Whole games on the engine's board, as long as real ones get: the input picks
// legal moves, repeats move cycles until piece histories fill and pieces freeze,
// lets the engine search at depth 1 to 5, takes moves back and starts again.
// Every search runs within what is left of the input's budget of moves considered,
// so an execution stays short however deep it goes.
//
// Checked: the engine's move is legal by the full rules, it finds no move only when
// the rules leave none, a search cut short by the budget leaves the game as it was,
// a take-back restores the game exactly, and the board stays consistent. At depth 1
// and 2 the search must also agree with the plain reference search, draw for draw.

#include <cstring>
#include <vector>

#include "board/chessboard.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "full_rules.h"
#include "oracle/reference_search.h"

namespace {

// A few hundred microseconds of searching per input under the sanitizers: enough
// for the interior of a depth 3 or 4 walk, and for whole searches near the end of
// a game.
constexpr int64_t INPUT_MOVE_BUDGET = 2000;
// What a list of the legal moves costs, counted in moves considered.
constexpr int64_t LEGAL_LIST_COST = 300;
// The reference search makes every move it considers.
constexpr int64_t REFERENCE_COST_FACTOR = 20;
constexpr uint32_t DEEPEST_FUZZ_DEPTH = 5;
// The reference search recounts everything; it is asked about shallow searches only.
constexpr uint32_t DEEPEST_ORACLE_DEPTH = 2;
// Enough for several games that freeze pieces, and a bound on the work per input.
constexpr size_t MAX_HALF_MOVES = 1200;
constexpr int32_t CYCLE_LENGTH = 4;
constexpr int32_t CYCLES_PER_STEP = 8;

enum class Op { Play, Play2, Cycle, Think, TakeBack, Oracle, NewGame, Count };

// Reads the input a byte at a time; past its end every byte reads as zero.
class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_next >= m_size; }
    uint8_t take() { return m_next < m_size ? m_data[m_next++] : 0; }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_next = 0;
};

struct Game {
    explicit Game(ChessBoard& target) : board(target) {
        moves.reserve(MAX_HALF_MOVES);
        gameBefore.reserve(MAX_HALF_MOVES);
        placementBefore.reserve(MAX_HALF_MOVES);
    }

    ChessBoard& board;
    int32_t ply = 0;  // even: White to move
    int64_t budgetLeft = INPUT_MOVE_BUDGET;
    // The moves on the board since the game began, each with the prints of the
    // board before it.
    std::vector<MoveWord> moves;
    std::vector<uint64_t> gameBefore;
    std::vector<uint64_t> placementBefore;

    bool whiteToMove() const { return ply % 2 == 0; }

    void start() {
        board.newGame();
        ply = 0;
        moves.clear();
        gameBefore.clear();
        placementBefore.clear();
    }

    void record(MoveWord move, uint64_t game, uint64_t placement) {
        moves.push_back(move);
        gameBefore.push_back(game);
        placementBefore.push_back(placement);
        ++ply;
    }
};

void checkConsistent(const ChessBoard& board, const char* after) {
    const std::string fault = boardFault(board);
    fuzzRequire(fault.empty(), "the board is inconsistent", fault + " after " + after);
}

// One generated move of the side to move, when it is legal.
void play(Game& game, uint8_t choice) {
    if (game.moves.size() >= MAX_HALF_MOVES) return;
    const uint64_t before = gamePrint(game.board);
    const uint64_t placement = placementPrint(game.board);
    MoveWord move = 0;
    if (full_rules::makeChosen(game.board, game.whiteToMove(), choice, move)) {
        game.record(move, before, placement);
    }
}

// The last four half-moves again and again while they lead back to the position
// they started from, until a piece's history is full and the board refuses.
void repeatCycle(Game& game, uint8_t count) {
    const size_t n = game.moves.size();
    if (n < CYCLE_LENGTH || game.placementBefore[n - CYCLE_LENGTH] != placementPrint(game.board)) {
        return;
    }
    const MoveWord cycle[CYCLE_LENGTH] = {game.moves[n - 4], game.moves[n - 3], game.moves[n - 2],
                                          game.moves[n - 1]};
    FILE* log = game.board.m_log;
    game.board.setLogFile(nullptr);
    const int32_t steps = (count % 32 + 1) * CYCLES_PER_STEP * CYCLE_LENGTH;
    for (int32_t i = 0; i < steps && game.moves.size() < MAX_HALF_MOVES; ++i) {
        MoveWord move = cycle[i % CYCLE_LENGTH];
        const uint64_t before = gamePrint(game.board);
        const uint64_t placement = placementPrint(game.board);
        bool kingCaptured = false;
        if (game.board.forwardMove(move, kingCaptured) < 0) break;
        game.record(move, before, placement);
    }
    game.board.setLogFile(log);
    checkConsistent(game.board, "a repeated cycle");
}

void takeBack(Game& game, uint8_t count) {
    for (int32_t i = 0; i <= count % 4 && !game.moves.empty(); ++i) {
        MoveWord move = game.moves.back();
        game.board.reverseMove(move);
        fuzzRequire(gamePrint(game.board) == game.gameBefore.back(),
                    "a take-back did not restore the game");
        game.moves.pop_back();
        game.gameBefore.pop_back();
        game.placementBefore.pop_back();
        --game.ply;
    }
    checkConsistent(game.board, "a take-back");
}

uint32_t seedOf(uint8_t byte, int32_t ply) {
    return (static_cast<uint32_t>(byte) * 0x9E3779B1u) ^ static_cast<uint32_t>(ply);
}

// The engine's move at the depth and within the budget the input gives.
void think(Game& game, uint8_t setting, uint8_t seedByte) {
    if (game.moves.size() >= MAX_HALF_MOVES || game.budgetLeft <= LEGAL_LIST_COST) return;
    ChessBoard& board = game.board;
    const bool white = game.whiteToMove();
    const bool rulesApply = full_rules::positionIsLegal(board, white);
    static full_rules::LegalMoves legal;
    full_rules::listLegalMoves(board, white, legal);
    game.budgetLeft -= LEGAL_LIST_COST;
    const uint64_t before = gamePrint(board);
    const uint64_t placement = placementPrint(board);

    board.setMaxDepth(static_cast<int32_t>(2 + setting % 4 /*TEMP*/));
    board.setMoveBudget(game.budgetLeft);
    board.setPly(game.ply);
    board.thinkSeeded(seedOf(seedByte, game.ply));
    board.setMoveBudget(0);
    game.budgetLeft -= board.m_movesConsidered;

    if (board.wasStopped()) {
        fuzzRequire(gamePrint(board) == before, "a stopped search changed the game");
        fuzzRequire(!board.isGameOver(), "a stopped search ended the game");
        return;
    }
    checkConsistent(board, "the engine's move");
    if (board.isGameOver()) {
        fuzzRequire(gamePrint(board) == before, "the engine moved although it found no move");
        if (rulesApply && legal.count > 0) {
            fuzzRequire(false, "the engine found no move, but the rules allow", legal.moves[0].text);
        }
        return;
    }
    const char* text = board.getMoveText();
    const full_rules::LegalMove* played = legal.find(text);
    if (rulesApply && played == nullptr) {
        char moves[full_rules::MAX_LEGAL_MOVES * 8];
        legal.describe(moves, sizeof moves);
        fuzzRequire(false, "the engine's move is illegal", std::string(text) + "; legal:" + moves);
    }
    if (played == nullptr) {
        // An illegal position: the move cannot be taken back by its word, so the
        // game starts again.
        game.start();
        return;
    }
    game.record(played->word, before, placement);
}

// The fast walk and the plain reference search must leave the same choice, counts,
// draws and lines behind.
struct SearchRecord {
    int32_t result;
    int64_t movesConsidered;
    uint32_t random;
    bool gameOver;
    std::vector<int64_t> lines;

    bool operator==(const SearchRecord& o) const {
        return result == o.result && movesConsidered == o.movesConsidered &&
               random == o.random && gameOver == o.gameOver && lines == o.lines;
    }
};

SearchRecord searchOnce(ChessBoard& board, bool reference, uint32_t seed) {
    board.m_random.seed(seed);
    board.m_gameOver = false;
    board.m_searchPly = 0;
    board.m_movesConsidered = 0;
    board.m_whiteToMove = board.m_gamePly % 2 == 0;
    board.resetBestLines();
    std::memset(board.m_pvMoves, 0, sizeof board.m_pvMoves);
    std::memset(board.m_pvScores, 0, sizeof board.m_pvScores);
    bool kingCaptured = false;
    SearchRecord record{reference ? referenceSearch(board, kingCaptured) : board.search(kingCaptured),
                        board.m_movesConsidered, board.m_random.state(), board.m_gameOver, {}};
    for (uint32_t i = 0; i < board.m_nBestLines; ++i) {
        const SearchLine& line = *board.m_bestLines[i];
        record.lines.push_back(line.score);
        for (uint32_t j = 0; j < line.length; ++j) {
            record.lines.push_back(line.moves[j]);
            record.lines.push_back(line.scores[j]);
        }
    }
    return record;
}

void compareWithReference(Game& game, uint8_t setting, uint8_t seedByte) {
    if (game.budgetLeft <= 0) return;
    ChessBoard& board = game.board;
    const uint64_t before = gamePrint(board);
    board.setMaxDepth(static_cast<int32_t>(1 + setting % DEEPEST_ORACLE_DEPTH));
    board.setPly(game.ply);
    FILE* log = board.m_log;
    board.setLogFile(nullptr);
    const uint32_t seed = seedOf(seedByte, game.ply);
    const SearchRecord fast = searchOnce(board, false, seed);
    const SearchRecord plain = searchOnce(board, true, seed);
    board.setLogFile(log);
    game.budgetLeft -= (1 + REFERENCE_COST_FACTOR) * fast.movesConsidered;
    fuzzRequire(fast == plain, "the search and the reference search disagree");
    fuzzRequire(gamePrint(board) == before, "a search changed the game");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ChessBoard board;
    board.setLogFile(nullptr);
    Game game(board);
    game.start();
    ByteReader input(data, size);
    while (!input.atEnd() && game.budgetLeft > 0) {
        const uint8_t op = input.take();
        const uint8_t argument = input.take();
        switch (static_cast<Op>(op % static_cast<uint8_t>(Op::Count))) {
            case Op::Play:
            case Op::Play2:
                play(game, argument);
                break;
            case Op::Cycle:
                repeatCycle(game, argument);
                break;
            case Op::Think:
                think(game, argument, input.take());
                break;
            case Op::TakeBack:
                takeBack(game, argument);
                break;
            case Op::Oracle:
                compareWithReference(game, argument, input.take());
                break;
            default:
                game.start();
                break;
        }
    }
    return 0;
}
