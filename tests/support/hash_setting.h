#pragma once

#include <cstddef>

#include "search/transposition_table.h"

// The transposition table's size for the lifetime of the object, empty at its start;
// the table is off again at its end, as tests find it.
class HashSetting {
  public:
    explicit HashSetting(size_t bytes) { transpositionTable().resize(bytes); }
    ~HashSetting() { transpositionTable().resize(0); }
    HashSetting(const HashSetting&) = delete;
    HashSetting& operator=(const HashSetting&) = delete;
};

// Sizes the tests run at: a few buckets, so that entries replace each other all the
// time, and the engine's default.
constexpr size_t TINY_TABLE_BYTES = 4 * TranspositionTable::BUCKET_BYTES;
constexpr size_t DEFAULT_TABLE_BYTES =
    static_cast<size_t>(TranspositionTable::DEFAULT_MIB) * TranspositionTable::BYTES_PER_MIB;
