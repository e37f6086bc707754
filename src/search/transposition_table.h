#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/move_count.h"
#include "search/search_line.h"

// What the search keeps of a subtree it has walked, so that the same node reached by
// another move order is not walked again. A node's key (node_key.h) names everything
// its subtree's results depend on, and these results do not depend on the random
// state at its entry: its value, whether one of its moves took a king, how many
// moves its subtree generated and how many tie-break draws it made. The parallel
// search keeps the same of each subtree it hands out.
struct SubtreeSummary {
    int32_t value = 0;
    // Draws modulo 2^32: the generator's period, so the jump over them is the same.
    uint32_t draws = 0;
    MoveCount moves;
    bool kingCaptured = false;
    // The first line entry it writes: a node with candidates writes the entries
    // from its own ply on, so the subtree writes those from the ply of its first
    // node with candidates, whatever the draws. MAX_LINE when it writes none. (The
    // key holds the node's ply, so the entry is the same wherever the node is met.)
    uint32_t firstWritten = MAX_LINE;

    bool operator==(const SubtreeSummary& o) const {
        return value == o.value && draws == o.draws && moves == o.moves &&
               kingCaptured == o.kingCaptured && firstWritten == o.firstWritten;
    }
};

// One table shared by every thread of every search, without locks. An entry is four
// words written one by one; its first word is the key mixed with the other three, so
// an entry that another thread was writing while it was read (or an empty one, or
// another node's) fails the check and counts as absent.
//
// Buckets of two entries fill one cache line: the first keeps the entry of the
// deeper subtree (a newer search's entry replaces an older search's), the second
// takes every entry the first refuses, and the one the first gives up.
//
// The table is made when it is sized and only then: never while a search runs. Its
// memory is resident from then on, so a search neither takes nor faults in pages.
class TranspositionTable {
  public:
    static constexpr size_t BYTES_PER_MIB = size_t{1} << 20;
    // Enough for depth 8 from the opening and depth 7 in a middlegame, whose walks
    // 64 MiB held a third above the plies they need; resident at start-up in a few
    // hundredths of a second, and small beside a small machine's memory.
    static constexpr uint32_t DEFAULT_MIB = 256;
    // At most 16 GiB: 2^34 bytes, so that any 64-bit count of bytes or 32-bit count
    // of buckets holds the size without overflowing.
    static constexpr uint32_t MAX_MIB = 16384;

    TranspositionTable();
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Makes room for the largest power of two of buckets within `bytes`, empty; less
    // than a bucket switches the table off. When the system refuses that much, the
    // table takes the largest half, quarter, ... of it that the system gives, down to
    // SMALLEST_FALLBACK_BYTES, or is off; false then. The one way a size is set.
    bool resize(size_t bytes);
    // Where size_t has 32 bits (WebAssembly) a size beyond its reach asks for all it can
    // count, which the memory then refuses.
    bool resizeMib(uint32_t mib) {
        const uint64_t bytes = uint64_t{mib} * BYTES_PER_MIB;
        return resize(static_cast<size_t>(std::min<uint64_t>(bytes, SIZE_MAX)));
    }
    static constexpr size_t SMALLEST_FALLBACK_BYTES = BYTES_PER_MIB;
    size_t bytes() const { return enabled() ? (m_mask + 1) * BUCKET_BYTES : 0; }
    // Every entry gone, at once and in place; the size and the memory stay. Only
    // between searches.
    void clear();
    // The two tables trade their entries and sizes, so that searchers built with
    // different tables can meet each other's entries. Not while a search runs.
    void swap(TranspositionTable& other);
    bool enabled() const { return m_buckets != nullptr; }
    size_t entryCount() const { return enabled() ? (m_mask + 1) * ENTRIES_PER_BUCKET : 0; }

    // A search starts: entries stored from now on outrank those stored before.
    void newSearch() { m_generation.fetch_add(1, std::memory_order_relaxed); }

    bool probe(uint64_t key, SubtreeSummary& summary) const;
    // Starts loading the key's bucket, for a probe soon after; only a hint.
    void prefetch(uint64_t key) const { __builtin_prefetch(&bucketOf(key)); }
    void store(uint64_t key, uint32_t remaining, const SubtreeSummary& summary);

    static constexpr uint32_t ENTRIES_PER_BUCKET = 2;
    static constexpr size_t BUCKET_BYTES = 64;

  private:
    struct Entry {
        std::atomic<uint64_t> words[4];
    };
    struct alignas(BUCKET_BYTES) Bucket {
        Entry entries[ENTRIES_PER_BUCKET];
    };
    static_assert(sizeof(Bucket) == BUCKET_BYTES, "a bucket fills one cache line");

    Bucket& bucketOf(uint64_t key) const { return m_buckets[key & m_mask]; }
    void release();

    Bucket* m_buckets = nullptr;
    size_t m_mask = 0;
    std::atomic<uint8_t> m_generation{0};
    // Mixed into each entry's first word; changed only between searches (clear).
    uint64_t m_checkSalt;
};

// The size QUORVEL_HASH asks for in MiB when it holds a whole number from 0 up to
// TranspositionTable::MAX_MIB, read as every number from outside is
// (board/decimal_integer.h), else the default.
uint32_t defaultHashMib();
