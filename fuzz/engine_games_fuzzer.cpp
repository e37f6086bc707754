// Whole games on the engine's board, as long as real ones get: the input picks
// legal moves (promotions to any piece), repeats move cycles until piece histories
// fill and pieces freeze, sets positions up, lets the engine search at depth 1 to 5,
// and takes moves back. Every search runs within what is left of the input's budget
// of moves considered, so an execution stays short however deep it goes.
//
// Checked: the engine's move is legal by the full rules, it finds no move only when
// the rules leave none, a search cut short by the budget leaves the game as it was,
// a take-back restores the game exactly, a set-up is laid on as described or
// refused without a trace, and the board stays consistent. At depth 1 and 2 the
// search must also agree with the plain reference search, draw for draw, and at
// depth 4 in positions with few pieces the search with the transposition table with
// the walk without it.
//
// The budget stops a search at a point of the uncached walk's order, which a subtree
// taken from the table whole would pass over: budgeted searches keep the table off,
// so only the comparison uses it, unbudgeted.

#include <cstring>
#include <memory>
#include <string>

#include "board/move_text.h"
#include "board/position_setup.h"
#include "board/status.h"
#include "full_rules.h"
#include "fuzz_checks.h"
#include "fuzz_support.h"
#include "oracle/reference_search.h"
#include "search/engine.h"
#include "search/transposition_table.h"
#include "search/tree_walk.h"
#include "search/walk_access.h"
#include "support/legal_moves.h"

namespace {

// A few hundred microseconds of searching per input under the sanitizers: enough
// for the interior of a depth 3 or 4 walk, and for whole searches once few pieces
// are left.
constexpr int64_t INPUT_MOVE_BUDGET = 2000;
// The reference search makes every move it considers.
constexpr int64_t REFERENCE_COST_FACTOR = 20;
constexpr uint32_t DEEPEST_FUZZ_DEPTH = 5;
// The reference search is asked about shallow searches only.
constexpr uint32_t DEEPEST_ORACLE_DEPTH = 2;
// The table's first lookups come at depth 4. With few pieces such a search stays
// within some thousands of moves.
constexpr uint32_t CACHED_DEPTH = 4;
constexpr int32_t MOST_PIECES_FOR_CACHED = 8;
// A few buckets, so that entries replace each other all the time.
constexpr size_t FUZZ_TABLE_BYTES = 1u << 14;
// Room for a game that freezes pieces, and a bound on the work per input.
constexpr int32_t MAX_HALF_MOVES = 1200;
constexpr int32_t CYCLE_LENGTH = 4;
constexpr int32_t CYCLES_PER_STEP = 8;

enum class Op { Play, PlayMore, Cycle, Think, TakeBack, Oracle, SetUp, NewGame, Count };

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

// The game as the board records it, with the prints of the board before each
// recorded move: the whole game for take-backs, the placement for cycles.
struct Game {
    explicit Game(Engine& target) : engine(target), board(target.position()) {}

    Engine& engine;
    Position& board;
    int32_t ply = 0;  // even: White to move
    int64_t budgetLeft = INPUT_MOVE_BUDGET;
    int32_t recorded = 0;
    uint64_t gameBefore[MAX_HALF_MOVES + 1];
    uint64_t placementBefore[MAX_HALF_MOVES + 1];

    bool whiteToMove() const { return ply % 2 == 0; }
    bool full() const { return recorded >= MAX_HALF_MOVES; }

    void start(int32_t startPly) {
        ply = startPly;
        recorded = 0;
        checkRecord();
    }

    // The prints of the board as it is, before a move that may be recorded.
    void markBefore() {
        gameBefore[recorded] = gamePrint(board);
        placementBefore[recorded] = placementPrint(board);
    }
    void recordMade() {
        ++recorded;
        ++ply;
        checkRecord();
    }

    void checkRecord() const {
        fuzzRequire(board.recordedMoves() == recorded, "the record lost count of the moves",
                    std::to_string(board.recordedMoves()) + " recorded, " +
                        std::to_string(recorded) + " made");
    }
};

void checkConsistent(const Position& board, const char* after) {
    const std::string fault = boardFault(board);
    fuzzRequire(fault.empty(), "the board is inconsistent", fault + " after " + after);
}

// A move's text as an interface sends it; a promotion names the piece `choice` picks.
std::string moveText(MoveWord move, uint8_t choice) {
    std::string text(moveToText(move, false).c_str(), 4);
    if (isPromotionMove(move)) text += PROMOTION_LETTERS[(choice >> 6) % PROMOTION_KIND_COUNT];
    return text;
}

// A legal move, made as text through userMove like an interface's, which records it.
void play(Game& game, uint8_t choice) {
    if (game.full()) return;
    Position& board = game.board;
    QuietLog quiet(board);
    MoveWord move = 0;
    if (!full_rules::makeChosen(board, game.whiteToMove(), choice, move)) {
        return;
    }
    board.reverseMove(move);
    const std::string text = moveText(move, choice);
    game.markBefore();
    fuzzRequire(board.userMove(text.c_str()) == MOVE_OK, "a legal move was refused", text);
    game.recordMade();
    if (text.size() > 4) {
        const ChessPiece* promoted = board.m_board[moveDst(move)];
        const int32_t asked = Position::promotedId(
            !game.whiteToMove(), static_cast<PromotionKind>((choice >> 6) % PROMOTION_KIND_COUNT));
        fuzzRequire(promoted != nullptr && promoted->m_type == asked,
                    "a promotion made another piece than asked", text);
    }
}

// The last four half-moves again and again while they lead back to the position
// they started from, until a piece's history is full and the board refuses.
void repeatCycle(Game& game, uint8_t count) {
    const int32_t n = game.recorded;
    if (n < CYCLE_LENGTH || game.placementBefore[n - CYCLE_LENGTH] != placementPrint(game.board)) {
        return;
    }
    Position& board = game.board;
    std::string cycle[CYCLE_LENGTH];
    for (int32_t i = 0; i < CYCLE_LENGTH; ++i)
        cycle[i] = moveToText(board.m_record[n - CYCLE_LENGTH + i], false).c_str();
    QuietLog quiet(board);
    const int32_t steps = (count % 32 + 1) * CYCLES_PER_STEP * CYCLE_LENGTH;
    for (int32_t i = 0; i < steps && !game.full(); ++i) {
        game.markBefore();
        if (isMoveRefused(board.userMove(cycle[i % CYCLE_LENGTH].c_str()))) {
            fuzzRequire(gamePrint(board) == game.gameBefore[game.recorded],
                        "a refused move changed the game", cycle[i % CYCLE_LENGTH]);
            break;
        }
        game.recordMade();
    }
    checkConsistent(board, "a repeated cycle");
}

void takeBack(Game& game, uint8_t count) {
    for (int32_t i = 0; i <= count % 4; ++i) {
        const bool taken = game.board.takeBack();
        fuzzRequire(taken == (game.recorded > 0), "a take-back with nothing to take back");
        if (!taken) break;
        --game.recorded;
        --game.ply;
        fuzzRequire(gamePrint(game.board) == game.gameBefore[game.recorded],
                    "a take-back did not restore the game");
    }
    game.checkRecord();
    checkConsistent(game.board, "a take-back");
}

uint32_t seedOf(uint8_t byte, int32_t ply) {
    return (static_cast<uint32_t>(byte) * 0x9E3779B1u) ^ static_cast<uint32_t>(ply);
}

// The engine's move at the depth and within the budget the input gives. Its move is
// taken back through the record, judged on the board it was chosen on, and made
// again as an interface would send it.
void think(Game& game, uint8_t setting, uint8_t seedByte) {
    if (game.full() || game.budgetLeft <= 0) return;
    Engine& engine = game.engine;
    Searcher& searcher = engine.searcher();
    Position& board = game.board;
    const bool white = game.whiteToMove();
    const bool rulesApply = full_rules::positionIsLegal(board, white);
    game.markBefore();

    engine.setMaxDepth(static_cast<int32_t>(1 + setting % DEEPEST_FUZZ_DEPTH));
    searcher.setMoveBudget(game.budgetLeft);
    engine.position().setPly(game.ply);
    searcher.thinkSeeded(seedOf(seedByte, game.ply));
    searcher.setMoveBudget(0);
    // A search within a budget counts far below 2^63.
    game.budgetLeft -= static_cast<int64_t>(searcher.movesConsidered().low());
    const uint64_t before = game.gameBefore[game.recorded];

    if (searcher.wasStopped() || engine.isGameOver()) {
        fuzzRequire(gamePrint(board) == before, "a search without a move changed the game");
        game.checkRecord();
        fuzzRequire(!(searcher.wasStopped() && engine.isGameOver()),
                    "a stopped search ended the game");
        if (engine.isGameOver() && rulesApply) {
            full_rules::checkNoMoveClaim(board, white, full_rules::kingAttacked(board, white),
                                         "no move found");
        }
        return;
    }
    game.recordMade();
    checkConsistent(board, "the engine's move");
    if (!rulesApply) return;
    full_rules::checkRecordedEngineMove(board, white, engine.getMoveText());
}

// The fast walk and the plain reference search must leave the same choice, counts,
// draws and lines behind.
struct SearchRecord {
    int32_t result = 0;
    MoveCount movesConsidered = 0;
    uint32_t random = 0;
    bool gameOver = false;
    int32_t lineCount = 0;
    int64_t lines[BEST_LINE_COUNT * (2 * MAX_LINE + 1)];

    bool operator==(const SearchRecord& o) const {
        return result == o.result && movesConsidered == o.movesConsidered && random == o.random &&
               gameOver == o.gameOver && lineCount == o.lineCount &&
               std::memcmp(lines, o.lines, sizeof(int64_t) * static_cast<size_t>(lineCount)) == 0;
    }
};

enum class Searched { Engine, Reference, Uncached };

void searchOnce(Engine& engine, Searched searched, uint32_t seed, SearchRecord& record) {
    Searcher& searcher = engine.searcher();
    searcher.prepareSearch(seed);
    SearchState& walk = WalkAccess::of(searcher);
    std::memset(walk.m_pvMoves, 0, sizeof walk.m_pvMoves);
    std::memset(walk.m_pvScores, 0, sizeof walk.m_pvScores);
    bool kingCaptured = false;
    if (searched == Searched::Engine) {
        record.result = searcher.search(kingCaptured);
    } else if (searched == Searched::Reference) {
        record.result = referenceSearch(engine, kingCaptured);
    } else {
        TreeWalk walk(searcher, false);
        record.result = walk.run(kingCaptured);
    }
    record.movesConsidered = searcher.movesConsidered();
    record.random = searcher.tieBreakState();
    record.gameOver = engine.isGameOver();
    record.lineCount = 0;
    for (uint32_t i = 0; i < searcher.bestLineCount(); ++i) {
        const SearchLine& line = searcher.bestLine(i);
        record.lines[record.lineCount++] = line.score;
        for (uint32_t j = 0; j < line.length; ++j) {
            record.lines[record.lineCount++] = line.moves[j];
            record.lines[record.lineCount++] = line.scores[j];
        }
    }
}

int32_t livePieces(const Position& board) {
    int32_t count = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i)
        count +=
            (board.m_whitePieces[i].m_alive ? 1 : 0) + (board.m_blackPieces[i].m_alive ? 1 : 0);
    return count;
}

// The search against the reference at depth 1 or 2, or, with the setting's top bit,
// with the table against the walk without it at depth 4.
void compareWithReference(Game& game, uint8_t setting, uint8_t seedByte) {
    if (game.budgetLeft <= 0) return;
    Engine& engine = game.engine;
    Position& board = game.board;
    const bool cached = (setting & 0x80) != 0;
    if (cached &&
        (livePieces(board) > MOST_PIECES_FOR_CACHED || !TreeWalk::suits(engine.searcher()))) {
        return;
    }
    const uint64_t before = gamePrint(board);
    engine.setMaxDepth(
        static_cast<int32_t>(cached ? CACHED_DEPTH : 1 + setting % DEEPEST_ORACLE_DEPTH));
    engine.position().setPly(game.ply);
    QuietLog quiet(board);
    const uint32_t seed = seedOf(seedByte, game.ply);
    static SearchRecord fast;
    static SearchRecord plain;
    searchOnce(engine, Searched::Engine, seed, fast);
    searchOnce(engine, cached ? Searched::Uncached : Searched::Reference, seed, plain);
    game.budgetLeft -=
        (1 + REFERENCE_COST_FACTOR) * static_cast<int64_t>(fast.movesConsidered.low());
    fuzzRequire(fast == plain, cached ? "the search with and without the table disagree"
                                      : "the search and the reference search disagree");
    fuzzRequire(gamePrint(board) == before, "a search changed the game");
}

// A position the input describes: both kings, then pieces by square and kind, the
// side to move, castling rights and an en passant square. Most are refused; an
// accepted one must come out of the board as it went in.
void setUp(Game& game, uint8_t shape, ByteReader& input) {
    setup::Description position;
    position.whiteToMove = (shape & 1) != 0;
    const uint8_t rights = input.take();
    for (int right = 0; right < setup::CASTLING_RIGHT_COUNT; ++right)
        position.castling[right] = (rights >> right & 1) != 0;
    const uint8_t passed = input.take();
    position.enPassant = passed < SQUARE_COUNT ? passed : NO_SQUARE;
    position.squares[input.take() % SQUARE_COUNT] = piece_id::WHITE_KING;
    position.squares[input.take() % SQUARE_COUNT] = piece_id::BLACK_KING;
    for (int32_t i = 0; i < (shape >> 1) % 24; ++i) {
        const uint8_t square = input.take() % SQUARE_COUNT;
        position.squares[square] = static_cast<int8_t>(piece_id::FIRST + input.take() % 12);
    }

    Position& board = game.board;
    const uint64_t before = gamePrint(board);
    const setup::Refusal refusal = setup::applyPosition(position, board);
    if (refusal != nullptr) {
        fuzzRequire(gamePrint(board) == before, "a refused set-up changed the game", refusal);
        fuzzRequire(setup::checkPosition(position) != nullptr,
                    "a set-up passed its check, then was refused", refusal);
        game.checkRecord();
        return;
    }
    checkConsistent(board, "a set-up");
    fuzzRequire(TreeWalk::suits(game.engine.searcher()),
                "the fast walk does not serve a set-up board");
    const setup::Description laid = setup::positionOf(board, position.whiteToMove);
    fuzzRequire(std::memcmp(laid.squares, position.squares, sizeof laid.squares) == 0,
                "a set-up did not put the pieces where the position has them");
    // The rights whose pieces are not at home are dropped, not refused.
    setup::Description kept = position;
    for (int right = 0; right < setup::CASTLING_RIGHT_COUNT; ++right)
        kept.castling[right] = kept.castling[right] && setup::castlingPiecesAtHome(kept, right);
    const std::string described = setup::fenOf(board, position.whiteToMove);
    fuzzRequire(described == setup::writeFen(kept), "a set-up did not lay the position described",
                described + " for " + setup::writeFen(kept));
    game.start(position.whiteToMove ? 0 : 1);
}

}  // namespace

// Each input plays on an engine of its own, with a table of its own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto engine = std::make_unique<Engine>();
    engine->table().resize(FUZZ_TABLE_BYTES);
    const auto game = std::make_unique<Game>(*engine);
    Position& board = engine->position();
    board.newGame();
    game->start(0);
    ByteReader input(data, size);
    while (!input.atEnd() && game->budgetLeft > 0) {
        const uint8_t op = input.take();
        const uint8_t argument = input.take();
        switch (static_cast<Op>(op % static_cast<uint8_t>(Op::Count))) {
            case Op::Play:
            case Op::PlayMore:
                play(*game, argument);
                break;
            case Op::Cycle:
                repeatCycle(*game, argument);
                break;
            case Op::Think:
                think(*game, argument, input.take());
                break;
            case Op::TakeBack:
                takeBack(*game, argument);
                break;
            case Op::Oracle:
                compareWithReference(*game, argument, input.take());
                break;
            case Op::SetUp:
                setUp(*game, argument, input);
                break;
            default:
                board.newGame();
                game->start(0);
                break;
        }
    }
    return 0;
}
