#pragma once

#include <cstddef>

#include "search/engine.h"
#include "search/transposition_table.h"

// Lends a table to an engine for the lifetime of the object, and takes it back at
// its end: the searches of several fresh engines then meet each other's entries, as
// the successive searches of one engine do.
class TableLoan {
  public:
    TableLoan(TranspositionTable& table, Engine& engine) : m_table(table), m_engine(engine) {
        m_table.swap(m_engine.table());
    }
    ~TableLoan() { m_table.swap(m_engine.table()); }
    TableLoan(const TableLoan&) = delete;
    TableLoan& operator=(const TableLoan&) = delete;

  private:
    TranspositionTable& m_table;
    Engine& m_engine;
};

// Sizes the tests run at: a few buckets, so that entries replace each other all the
// time, and a table with room for every test search. That one is smaller than the
// engine's default: the tests make hundreds, each resident when made, and a search
// does not tell a roomy table from a bigger one.
constexpr size_t TINY_TABLE_BYTES = 4 * TranspositionTable::BUCKET_BYTES;
constexpr size_t DEFAULT_TABLE_BYTES = size_t{64} * TranspositionTable::BYTES_PER_MIB;
