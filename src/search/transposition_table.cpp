#include "search/transposition_table.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "board/decimal_integer.h"
#include "platform/zeroed_pages.h"

namespace {

// An empty entry is four zero words: it matches only the key equal to the check's
// salt, which no node is more likely to have than any other 64-bit number. Each
// clearing takes the next salt, so that every entry written before fails the check.
constexpr uint64_t FIRST_CHECK_SALT = 0x9E3779B97F4A7C15ull;
constexpr uint64_t CHECK_SALT_STEP = 0xD1B54A32D192ED03ull;

// The fourth word: the subtree's depth and search for the replacement, its king flag
// and first line entry (at most MAX_LINE), and above them the high part of its count,
// whose low half is the second word. A count too big for the entry is not kept (a
// subtree the size of an exhaustive search's whole tree, near its root, where there
// are few), except a count at its limit: that stays the limit wherever it is added,
// and is kept as the high part's largest value.
constexpr int REMAINING_SHIFT = 0;
constexpr int GENERATION_SHIFT = 6;
constexpr int KING_SHIFT = 14;
constexpr int FIRST_WRITTEN_SHIFT = 15;
constexpr int COUNT_SHIFT = 21;
constexpr uint64_t SIX_BITS = 0x3F;
constexpr uint64_t BYTE = 0xFF;
constexpr uint64_t COUNT_HIGH_MOST = ~uint64_t{0} >> COUNT_SHIFT;
static_assert(MAX_LINE <= SIX_BITS, "a line entry and a depth fit six bits");
static_assert(FIRST_WRITTEN_SHIFT + 6 == COUNT_SHIFT, "the count sits above the flags");

uint64_t packValue(const SubtreeSummary& summary) {
    return static_cast<uint32_t>(summary.value) | (uint64_t{summary.draws} << 32);
}

bool fitsEntry(const MoveCount& moves) {
    return moves.high() < COUNT_HIGH_MOST || moves.saturated();
}

uint64_t packFlags(const SubtreeSummary& summary, uint32_t remaining, uint8_t generation) {
    const uint64_t high = summary.moves.saturated() ? COUNT_HIGH_MOST : summary.moves.high();
    return (uint64_t{remaining & SIX_BITS} << REMAINING_SHIFT) |
           (uint64_t{generation} << GENERATION_SHIFT) |
           (uint64_t{summary.kingCaptured} << KING_SHIFT) |
           (uint64_t{summary.firstWritten & SIX_BITS} << FIRST_WRITTEN_SHIFT) |
           (high << COUNT_SHIFT);
}

MoveCount countOf(uint64_t low, uint64_t flags) {
    const uint64_t high = flags >> COUNT_SHIFT;
    return high == COUNT_HIGH_MOST ? MoveCount::limit() : MoveCount::fromHalves(high, low);
}

uint32_t remainingOf(uint64_t flags) {
    return static_cast<uint32_t>((flags >> REMAINING_SHIFT) & SIX_BITS);
}
uint8_t generationOf(uint64_t flags) {
    return static_cast<uint8_t>((flags >> GENERATION_SHIFT) & BYTE);
}

struct Words {
    uint64_t w[4];
    bool holds(uint64_t key, uint64_t salt) const {
        return (w[0] ^ w[1] ^ w[2] ^ w[3] ^ salt) == key;
    }
};

}  // namespace

TranspositionTable::TranspositionTable() : m_checkSalt(FIRST_CHECK_SALT) {}

TranspositionTable::~TranspositionTable() {
    release();
}

void TranspositionTable::release() {
    if (m_buckets != nullptr) unmapPages(m_buckets, (m_mask + 1) * sizeof(Bucket));
    m_buckets = nullptr;
    m_mask = 0;
}

// The system's pages come zeroed and resident, so no search waits for them. The old
// table goes first, so that its room counts towards the new one.
bool TranspositionTable::resize(size_t bytes) {
    release();
    bytes = static_cast<size_t>(std::min<uint64_t>(bytes, uint64_t{MAX_MIB} * BYTES_PER_MIB));
    if (bytes < sizeof(Bucket)) return true;
    // Counted in buckets, since twice the bytes may not fit a 32-bit size_t.
    size_t asked = 1;
    while (asked <= bytes / sizeof(Bucket) / 2)
        asked *= 2;
    for (size_t buckets = asked;; buckets /= 2) {
        if (void* memory = mapZeroedPages(buckets * sizeof(Bucket))) {
            m_buckets = static_cast<Bucket*>(memory);
            m_mask = buckets - 1;
            return buckets == asked;
        }
        if (buckets * sizeof(Bucket) <= SMALLEST_FALLBACK_BYTES) return false;
    }
}

// Nothing is written and no page is handed back: a new salt fails every entry's
// check at once, and a new generation lets the next stores replace them.
void TranspositionTable::clear() {
    m_checkSalt += CHECK_SALT_STEP;
    newSearch();
}

void TranspositionTable::swap(TranspositionTable& other) {
    std::swap(m_buckets, other.m_buckets);
    std::swap(m_mask, other.m_mask);
    std::swap(m_checkSalt, other.m_checkSalt);
    const uint8_t generation = m_generation.load(std::memory_order_relaxed);
    m_generation.store(other.m_generation.load(std::memory_order_relaxed),
                       std::memory_order_relaxed);
    other.m_generation.store(generation, std::memory_order_relaxed);
}

namespace {

template <class Entry>
Words load(const Entry& entry) {
    Words words;
    for (int i = 0; i < 4; ++i)
        words.w[i] = entry.words[i].load(std::memory_order_relaxed);
    return words;
}

}  // namespace

bool TranspositionTable::probe(uint64_t key, SubtreeSummary& summary) const {
    if (m_buckets == nullptr) return false;
    const Bucket& bucket = bucketOf(key);
    for (const Entry& entry : bucket.entries) {
        const Words words = load(entry);
        if (!words.holds(key, m_checkSalt)) continue;
        summary.moves = countOf(words.w[1], words.w[3]);
        summary.value = static_cast<int32_t>(static_cast<uint32_t>(words.w[2]));
        summary.draws = static_cast<uint32_t>(words.w[2] >> 32);
        summary.kingCaptured = ((words.w[3] >> KING_SHIFT) & 1) != 0;
        summary.firstWritten =
            static_cast<uint32_t>((words.w[3] >> FIRST_WRITTEN_SHIFT) & SIX_BITS);
        return true;
    }
    return false;
}

void TranspositionTable::store(uint64_t key, uint32_t remaining, const SubtreeSummary& summary) {
    if (m_buckets == nullptr || !fitsEntry(summary.moves)) return;
    Bucket& bucket = bucketOf(key);
    const uint8_t generation = m_generation.load(std::memory_order_relaxed);
    const Words kept = load(bucket.entries[0]);
    const bool keepsOlder = generationOf(kept.w[3]) == generation &&
                            !kept.holds(key, m_checkSalt) && remainingOf(kept.w[3]) > remaining;
    Entry& entry = bucket.entries[keepsOlder ? 1 : 0];
    // The entry the first place gives up moves to the second, so a bucket keeps the
    // two newest of the shallowest subtrees, which are the most.
    if (!keepsOlder && !kept.holds(key, m_checkSalt)) {
        for (int i = 0; i < 4; ++i)
            bucket.entries[1].words[i].store(kept.w[i], std::memory_order_relaxed);
    }
    const uint64_t w1 = summary.moves.low();
    const uint64_t w2 = packValue(summary);
    const uint64_t w3 = packFlags(summary, remaining, generation);
    entry.words[0].store(key ^ w1 ^ w2 ^ w3 ^ m_checkSalt, std::memory_order_relaxed);
    entry.words[1].store(w1, std::memory_order_relaxed);
    entry.words[2].store(w2, std::memory_order_relaxed);
    entry.words[3].store(w3, std::memory_order_relaxed);
}

uint32_t defaultHashMib() {
    long long mib = 0;
    if (const char* text = std::getenv("QUORVEL_HASH")) {
        if (parseLineInteger(text, 0, TranspositionTable::MAX_MIB, mib)) {
            return static_cast<uint32_t>(mib);
        }
    }
    return TranspositionTable::DEFAULT_MIB;
}
