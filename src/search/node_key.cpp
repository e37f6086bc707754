/*
 * Turns a search node into a 64-bit key by XORing fixed random words for its living pieces with
 * one mixed word for its context. keyOf builds the key from nothing; ownWords, passantWords,
 * roomWords and contextWord, XORed together, give the same key in shares that can be kept or
 * remade apart. Both ways must read the same facts, or the keys part. A mask of parts chooses what
 * counts, and process-wide atomics hold the mask in use and the tally of key checks.
 */
#include "search/node_key.h"

#include <atomic>

#include "board/castling.h"
#include "board/position.h"
#include "movegen/destinations.h"
#include "search/searcher.h"

namespace node_key {
namespace {

constexpr int32_t SLOTS = 2 * PIECES_PER_SIDE;
// A node's room index stays below its room limit, so the table must be as wide as the largest
// limit a node can bring, here that of the deepest search.
constexpr int32_t ROOM_KINDS = roomThatMatters(MAX_DEPTH);

constexpr uint64_t splitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Random words for every value of every part, fixed at compile time so that every
// build and every thread keys alike.
struct KeyWords {
    uint64_t slotOn[SLOTS][SQUARE_COUNT];
    uint64_t kindOn[piece_id::COUNT][SQUARE_COUNT];
    uint64_t unmoved[SLOTS];
    uint64_t passant[SLOTS][2];  // the capturer's slot, the victim toward the a- or h-file
    uint64_t room[SLOTS][ROOM_KINDS];

    constexpr KeyWords() : slotOn{}, kindOn{}, unmoved{}, passant{}, room{} {
        // One counter runs through the tables, and splitMix can be undone step by step, so no two
        // words are equal. Reordering the loops or resizing a table changes the words that follow.
        uint64_t n = 0;
        for (auto& slot : slotOn)
            for (uint64_t& word : slot)
                word = splitMix(++n);
        for (auto& kind : kindOn)
            for (uint64_t& word : kind)
                word = splitMix(++n);
        for (uint64_t& word : unmoved)
            word = splitMix(++n);
        for (auto& slot : passant)
            for (uint64_t& word : slot)
                word = splitMix(++n);
        for (auto& slot : room)
            for (uint64_t& word : slot)
                word = splitMix(++n);
    }
};
constexpr KeyWords WORDS{};

constexpr uint64_t DEPTH_SALT = 0x243F6A8885A308D3ull;
constexpr uint64_t PLY_SALT = 0x13198A2E03707344ull;
constexpr uint64_t WHITE_MOVES = 0xA4093822299F31D0ull;
constexpr uint64_t WHITE_MAXIMIZED = 0x082EFA98EC4E6C89ull;
constexpr uint64_t LEAF_RULE = 0xEC4E6C89452821E6ull;

// The squares a corner piece starts on, as bits.
constexpr uint64_t cornerSquares() {
    uint64_t corners = 0;
    for (const CastlingRow& row : CASTLING_ROWS)
        corners |= uint64_t{1} << row.rookFrom;
    return corners;
}
constexpr uint64_t CORNERS = cornerSquares();

bool onCorner(Square square) {
    return ((CORNERS >> square) & 1) != 0;
}

// The pawns beside `pawn`, which stands on its passant rank, it may take en passant
// now, as bits: 1 toward the a-file, 2 toward the h-file.
uint32_t passantVictims(const ChessPiece& pawn, const destinations::PawnRules& rules,
                        const ChessPiece* const* squares) {
    // The rank comes from the rules, not the pawn, so the caller must have tested it. On file 0
    // the a-file side is skipped, which leaves 0 or 2 as the result.
    const int32_t rank = rules.passantRank;
    const int32_t file = fileOf(pawn.m_curPos);
    uint32_t victims = 0;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t besideFile = side == 0 ? file - 1 : file + 1;
        if (besideFile < 0 || besideFile >= BOARD_EDGE) continue;
        const ChessPiece* beside = squares[squareAt(rank, besideFile)];
        if (destinations::canTakeEnPassant(pawn, rules, beside)) victims |= 1u << side;
    }
    return victims;
}

// With All the parts are known at compile time: the search's own keys take this path.
// It is forced inline, the passant rank tested before any call: the search makes a
// key per cached node, and the calls for each of its 32 slots cost more than the
// work they do.
template <bool All>
[[gnu::always_inline]] inline uint64_t pieceKey(const ChessPiece& piece, int32_t slot,
                                                const ChessPiece* const* squares, int32_t roomLimit,
                                                uint32_t parts) {
    // A captured piece adds nothing, so what its record still holds cannot split two otherwise
    // equal nodes.
    if (!piece.m_alive) return 0;
    // With All true `parts` is not looked at, so keyOf may take that path for ALL alone.
    auto uses = [parts](uint32_t part) { return All || (parts & part) != 0; };
    const Square square = piece.m_curPos;
    uint64_t key = 0;
    if (uses(PLACEMENT)) key ^= WORDS.slotOn[slot][square] ^ WORDS.kindOn[piece.m_type][square];
    // Placement cannot show whether a piece has moved and come back, yet castling depends on it.
    // Elsewhere the difference gets no word.
    if (uses(UNMOVED) && piece.m_nMoves == 0 && (isKingId(piece.m_type) || onCorner(square))) {
        key ^= WORDS.unmoved[slot];
    }
    const bool pawn = piece.m_type == piece_id::WHITE_PAWN || piece.m_type == piece_id::BLACK_PAWN;
    const destinations::PawnRules& rules = piece.m_type == piece_id::WHITE_PAWN
                                               ? destinations::WHITE_PAWN_RULES
                                               : destinations::BLACK_PAWN_RULES;
    if (uses(EN_PASSANT) && pawn && rankOf(square) == rules.passantRank) {
        // The right to capture depends on the neighbour's history, which placement does not show.
        // Victims on both sides give 3, and both words go in.
        const uint32_t victims = passantVictims(piece, rules, squares);
        for (int32_t side = 0; side < 2; ++side) {
            if (victims & (1u << side)) key ^= WORDS.passant[slot][side];
        }
    }
    // The moves left before the count reaches MAX_HISTORY - 1. With a limit of 3, rooms 0, 1 and 2
    // get a word and larger ones none; a negative room would index outside the table.
    const int32_t room = MAX_HISTORY - 1 - piece.m_nMoves;
    if (uses(ROOM) && room < roomLimit) key ^= WORDS.room[slot][room];
    return key;
}

template <bool All>
uint64_t piecesKey(const ChessPiece* white, const ChessPiece* black,
                   const ChessPiece* const* squares, int32_t roomLimit, uint32_t parts) {
    uint64_t key = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        key ^= pieceKey<All>(white[i], i, squares, roomLimit, parts);
        key ^= pieceKey<All>(black[i], PIECES_PER_SIDE + i, squares, roomLimit, parts);
    }
    return key;
}

}  // namespace

uint64_t keyOf(const ChessPiece* white, const ChessPiece* black, const ChessPiece* const* squares,
               const Node& node, uint32_t parts) {
    const int32_t roomLimit = roomThatMatters(node.remaining);
    const uint64_t key = parts == ALL ? piecesKey<true>(white, black, squares, roomLimit, parts)
                                      : piecesKey<false>(white, black, squares, roomLimit, parts);
    return key ^ contextWord(node, parts);
}

// Depends on this record alone: XORing in its word from before a change and the one from after
// updates a kept key. En passant and room need their own update.
uint64_t ownWord(const ChessPiece& piece, int32_t slot, uint32_t parts) {
    if (!piece.m_alive) return 0;
    const Square square = piece.m_curPos;
    uint64_t key = 0;
    if (parts & PLACEMENT) key ^= WORDS.slotOn[slot][square] ^ WORDS.kindOn[piece.m_type][square];
    if ((parts & UNMOVED) && piece.m_nMoves == 0 && (isKingId(piece.m_type) || onCorner(square))) {
        key ^= WORDS.unmoved[slot];
    }
    return key;
}

// Takes type and square as values, so the word can be had for a piece not standing there. The
// unmoved word is left out.
uint64_t placementWord(int32_t slot, int32_t type, Square square, uint32_t parts) {
    return (parts & PLACEMENT) ? WORDS.slotOn[slot][square] ^ WORDS.kindOn[type][square] : 0;
}

uint64_t ownWords(const ChessPiece* white, const ChessPiece* black, uint32_t parts) {
    uint64_t key = 0;
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i)
        key ^= ownWord(white[i], i, parts) ^ ownWord(black[i], PIECES_PER_SIDE + i, parts);
    return key;
}

namespace {

// The words of one side's pawns that may take en passant: only a pawn on its
// passant rank can.
uint64_t sidePassantWords(const ChessPiece* set, int32_t firstSlot, int32_t pawnId,
                          const destinations::PawnRules& rules, const ChessPiece* const* squares) {
    uint64_t key = 0;
    for (int32_t file = 0; file < BOARD_EDGE; ++file) {
        const ChessPiece* pawn = squares[squareAt(rules.passantRank, file)];
        if (pawn == nullptr || pawn->m_type != pawnId) continue;
        const uint32_t victims = passantVictims(*pawn, rules, squares);
        // The index in `set` gives the slot: with 16 pieces a side, the black pawn at index 3 has
        // slot 19. The pawn must therefore be one of `set`.
        const int32_t slot = firstSlot + static_cast<int32_t>(pawn - set);
        for (int32_t side = 0; side < 2; ++side) {
            if (victims & (1u << side)) key ^= WORDS.passant[slot][side];
        }
    }
    return key;
}

}  // namespace

uint64_t passantWords(const ChessPiece* white, const ChessPiece* black,
                      const ChessPiece* const* squares, uint32_t parts) {
    if ((parts & EN_PASSANT) == 0) return 0;
    return sidePassantWords(white, 0, piece_id::WHITE_PAWN, destinations::WHITE_PAWN_RULES,
                            squares) ^
           sidePassantWords(black, PIECES_PER_SIDE, piece_id::BLACK_PAWN,
                            destinations::BLACK_PAWN_RULES, squares);
}

uint64_t roomWords(const ChessPiece* white, const ChessPiece* black, uint32_t remaining,
                   uint32_t parts) {
    if ((parts & ROOM) == 0) return 0;
    const int32_t roomLimit = roomThatMatters(remaining);
    uint64_t key = 0;
    for (int32_t slot = 0; slot < SLOTS; ++slot) {
        const ChessPiece& piece =
            slot < PIECES_PER_SIDE ? white[slot] : black[slot - PIECES_PER_SIDE];
        const int32_t room = MAX_HISTORY - 1 - piece.m_nMoves;
        // Must follow the same rule as pieceKey, or a key put together from shares would differ
        // from keyOf's.
        if (piece.m_alive && room < roomLimit) key ^= WORDS.room[slot][room];
    }
    return key;
}

uint64_t contextWord(const Node& node, uint32_t parts) {
    uint64_t context = 0;
    // The added 1 keeps a count of 0 apart from a part left out: remaining 0 gives the salt
    // itself, not 0.
    if (parts & DEPTH) context ^= DEPTH_SALT * (node.remaining + 1);
    if (parts & PLY) context ^= PLY_SALT * (node.ply + 1);
    if ((parts & SIDES) && node.whiteMoves) context ^= WHITE_MOVES;
    if ((parts & SIDES) && node.whiteMaximized) context ^= WHITE_MAXIMIZED;
    if ((parts & RULE) && node.leafRule) context ^= LEAF_RULE;
    // Mixed as a whole, so that the regular steps between depths do not show. With no part chosen
    // the word is splitMix(0), still a fixed value.
    return splitMix(context);
}

// A node at ply p of the search has made at most p moves of any one piece and has
// at most depth - p plies left, so a piece with this much room keeps more than
// roomThatMatters at every node.
bool roomNeverMatters(const ChessPiece* white, const ChessPiece* black, uint32_t depth) {
    const int32_t plies = static_cast<int32_t>(depth);
    for (int32_t slot = 0; slot < SLOTS; ++slot) {
        const ChessPiece& piece =
            slot < PIECES_PER_SIDE ? white[slot] : black[slot - PIECES_PER_SIDE];
        // The worst case is one piece moving at every ply: at depth 6, room 10 shrinks to 4, which
        // must not lie below roomThatMatters(6).
        const int32_t roomAtEnd = MAX_HISTORY - 1 - piece.m_nMoves - plies;
        if (piece.m_alive && roomAtEnd < roomThatMatters(depth)) return false;
    }
    return true;
}

namespace {
std::atomic<uint32_t> g_parts{ALL};
std::atomic<bool> g_checking{false};
std::atomic<uint64_t> g_checked{0};
std::atomic<uint64_t> g_differed{0};

bool serialsUpTo(const ChessPiece* set, int32_t moveSerial) {
    for (int32_t i = 0; i < PIECES_PER_SIDE; ++i) {
        // En passant reads the serial of a piece's latest entry only.
        const ChessPiece& piece = set[i];
        // The latest entry sits at index m_nMoves. With moveSerial 40, a serial of 40 passes and
        // 41 fails.
        if (piece.m_alive && piece.m_serial[piece.m_nMoves] > moveSerial) return false;
    }
    return true;
}
}  // namespace

bool keysHold(const ChessPiece* white, const ChessPiece* black, int32_t moveSerial) {
    return serialsUpTo(white, moveSerial) && serialsUpTo(black, moveSerial);
}

void setCheckingKeys(bool on) {
    // The counts restart whether checking goes on or off, so keyChecks must be read before
    // switching it off.
    g_checked.store(0, std::memory_order_relaxed);
    g_differed.store(0, std::memory_order_relaxed);
    g_checking.store(on, std::memory_order_relaxed);
}

bool checkingKeys() {
    return g_checking.load(std::memory_order_relaxed);
}

KeyChecks keyChecks() {
    return {g_checked.load(std::memory_order_relaxed), g_differed.load(std::memory_order_relaxed)};
}

void noteKeyCheck(bool differed) {
    g_checked.fetch_add(1, std::memory_order_relaxed);
    if (differed) g_differed.fetch_add(1, std::memory_order_relaxed);
}

uint32_t partsInUse() {
    return g_parts.load(std::memory_order_relaxed);
}

void setPartsInUse(uint32_t parts) {
    // Keys made under a different mask do not compare with those made from here on.
    g_parts.store(parts, std::memory_order_relaxed);
}

}  // namespace node_key
