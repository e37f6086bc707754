#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "search/transposition_table.h"

// The table keeps what it is given under its key, refuses every other key, replaces
// by depth within a search and by age across searches, and stays consistent when
// threads write and read one bucket at once.

namespace {

constexpr size_t ONE_BUCKET = TranspositionTable::BUCKET_BYTES;
constexpr size_t SMALL_TABLE = 64 * TranspositionTable::BUCKET_BYTES;

SubtreeSummary summaryOf(int32_t value, int64_t moves) {
    SubtreeSummary summary;
    summary.value = value;
    summary.draws = static_cast<uint32_t>(moves * 3);
    summary.moves = static_cast<uint64_t>(moves);
    summary.kingCaptured = value < 0;
    summary.firstWritten = static_cast<uint32_t>(moves % 5);
    return summary;
}

bool holds(const TranspositionTable& table, uint64_t key, const SubtreeSummary& expected) {
    SubtreeSummary found;
    return table.probe(key, found) && found == expected;
}

TEST(TranspositionTable, GivesBackWhatWasStoredUnderItsKeyOnly) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(SMALL_TABLE));
    EXPECT_EQ(table.entryCount(), 64u * TranspositionTable::ENTRIES_PER_BUCKET);
    const SubtreeSummary summary = summaryOf(-1234, 9876543210);
    table.store(0x0123456789ABCDEFull, 3, summary);
    EXPECT_TRUE(holds(table, 0x0123456789ABCDEFull, summary));
    SubtreeSummary found;
    // Same bucket, other key; and the keys an empty entry could be mistaken for.
    EXPECT_FALSE(table.probe(0x0123456789ABCDEFull ^ (1ull << 40), found));
    EXPECT_FALSE(table.probe(0, found));
    EXPECT_FALSE(table.probe(~0ull, found));
}

TEST(TranspositionTable, EveryFieldSurvivesItsExtremes) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(SMALL_TABLE));
    SubtreeSummary summary;
    summary.value = INT32_MIN + 1;
    summary.draws = UINT32_MAX;
    summary.moves = INT64_MAX;
    summary.kingCaptured = true;
    summary.firstWritten = MAX_LINE;
    table.store(42, 41, summary);
    EXPECT_TRUE(holds(table, 42, summary));
}

// A subtree near the root of a deep search of a sparse position counts more moves
// than 64 bits hold. The entry keeps 107 bits of them exactly, and a count at its
// limit as the limit; a bigger one it does not keep at all, so that nothing it gives
// back is ever less than exact.
TEST(TranspositionTable, CountsBeyondSixtyFourBits) {
    const uint64_t most = (uint64_t{1} << 43) - 1;  // the high half's room, less one
    const struct {
        const char* name;
        MoveCount moves;
        bool kept;
    } cases[] = {
        {"just past 64 bits", MoveCount::fromHalves(1, 0), true},
        {"both halves full", MoveCount::fromHalves(most - 1, ~uint64_t{0}), true},
        {"one more than that", MoveCount::fromHalves(most, 0), false},
        {"a count of 120 bits", MoveCount::fromHalves(uint64_t{1} << 55, 7), false},
        {"the limit", MoveCount::limit(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TranspositionTable table;
        ASSERT_TRUE(table.resize(SMALL_TABLE));
        SubtreeSummary summary = summaryOf(-7, 12);
        summary.moves = c.moves;
        table.store(0xC0FFEE, 40, summary);
        SubtreeSummary found;
        EXPECT_EQ(table.probe(0xC0FFEE, found), c.kept);
        if (c.kept) {
            EXPECT_EQ(found, summary);
        }
    }
}

TEST(TranspositionTable, OffWhenSizedBelowABucketAndEmptyWhenCleared) {
    TranspositionTable table;
    SubtreeSummary found;
    EXPECT_FALSE(table.enabled());
    table.store(7, 2, summaryOf(1, 1));
    EXPECT_FALSE(table.probe(7, found));
    ASSERT_TRUE(table.resize(ONE_BUCKET - 1));
    EXPECT_FALSE(table.enabled());

    ASSERT_TRUE(table.resize(SMALL_TABLE));
    table.store(7, 2, summaryOf(1, 1));
    table.clear();
    EXPECT_FALSE(table.probe(7, found));
    table.store(7, 2, summaryOf(1, 1));
    ASSERT_TRUE(table.resize(SMALL_TABLE));  // a new size starts empty
    EXPECT_FALSE(table.probe(7, found));
}

TEST(TranspositionTable, SizesArePowersOfTwoOfBuckets) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(3 * ONE_BUCKET));
    EXPECT_EQ(table.entryCount(), 2u * TranspositionTable::ENTRIES_PER_BUCKET);
    ASSERT_TRUE(table.resizeMib(1));
    EXPECT_EQ(table.entryCount(), (size_t{1} << 20) / ONE_BUCKET * 2);
}

// One bucket: keys that differ above the index bits all meet there.
TEST(TranspositionTable, TheDeeperEntryStaysWithinASearch) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(ONE_BUCKET));
    table.newSearch();
    const SubtreeSummary deep = summaryOf(10, 1000);
    table.store(1, 5, deep);
    for (uint64_t key = 2; key < 6; ++key)
        table.store(key, 2, summaryOf(static_cast<int32_t>(key), 10));
    EXPECT_TRUE(holds(table, 1, deep)) << "a shallower entry replaced a deeper one";
    EXPECT_TRUE(holds(table, 5, summaryOf(5, 10))) << "the newest shallow entry is kept";
    EXPECT_FALSE(holds(table, 4, summaryOf(4, 10)));

    // A deeper one takes the first place, and the entry there moves to the second.
    const SubtreeSummary deeper = summaryOf(11, 2000);
    table.store(6, 6, deeper);
    EXPECT_TRUE(holds(table, 6, deeper));
    EXPECT_TRUE(holds(table, 1, deep));
    EXPECT_FALSE(holds(table, 5, summaryOf(5, 10)));
}

TEST(TranspositionTable, ANewSearchReplacesAnOlderDeepEntry) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(ONE_BUCKET));
    table.newSearch();
    table.store(1, 9, summaryOf(1, 1));
    table.newSearch();
    table.store(2, 2, summaryOf(2, 2));
    table.store(3, 1, summaryOf(3, 3));
    EXPECT_TRUE(holds(table, 2, summaryOf(2, 2)));
    EXPECT_TRUE(holds(table, 3, summaryOf(3, 3)));
    EXPECT_FALSE(holds(table, 1, summaryOf(1, 1)));
}

// Threads write and read the same few buckets at once. Every summary stored under a
// key is a function of the key, so a probe that succeeds must give exactly that:
// an entry read while another thread wrote it must fail its check instead.
TEST(TranspositionTable, EntriesReadWhileWrittenAreRefused) {
    TranspositionTable table;
    ASSERT_TRUE(table.resize(4 * ONE_BUCKET));
    constexpr int THREADS = 4;
    constexpr uint64_t ROUNDS = 200000;
    std::atomic<uint64_t> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&table, &wrong, t] {
            for (uint64_t i = 0; i < ROUNDS; ++i) {
                const uint64_t key = (i * 0x9E3779B97F4A7C15ull) ^ static_cast<uint64_t>(t);
                const SubtreeSummary summary =
                    summaryOf(static_cast<int32_t>(key >> 40), static_cast<int64_t>(key >> 20));
                table.store(key, static_cast<uint32_t>(i % 7), summary);
                SubtreeSummary found;
                const uint64_t other = ((i + 1) * 0x9E3779B97F4A7C15ull) ^ 1u;
                if (table.probe(other, found) &&
                    !(found == summaryOf(static_cast<int32_t>(other >> 40),
                                         static_cast<int64_t>(other >> 20)))) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0u);
}

}  // namespace
