#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "board/position.h"
#include "search/searcher.h"
#include "search/transposition_table.h"

// The engine: the game's position, the searcher that works on it and the table the
// searcher keeps its subtrees in, with the settings an interface may change. main
// builds the one the program plays with and the sessions hand it down; the tests,
// the fuzzers and the benchmarks build one per case. It makes no thread and no
// table until its settings ask for them, and keeps no log until one is opened.
class Engine {
  public:
    Engine() : m_searcher(m_position, m_table) {}
    ~Engine() { closeLog(); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Position& position() { return m_position; }
    const Position& position() const { return m_position; }
    Searcher& searcher() { return m_searcher; }
    const Searcher& searcher() const { return m_searcher; }
    TranspositionTable& table() { return m_table; }
    const TranspositionTable& table() const { return m_table; }

    // The game (board/position.h) and the engine's own move (search/think.cpp).
    void newGame() { m_position.newGame(); }
    int32_t userMove(const char* text) { return m_position.userMove(text); }
    bool takeBack() { return m_position.takeBack(); }
    int32_t think() { return m_searcher.think(); }
    bool isGameOver() const { return m_searcher.isGameOver(); }
    const char* getMoveText() const { return m_searcher.getMoveText(); }
    int32_t printBoard(FILE* stream) const { return m_position.printBoard(stream); }
    // Where the position and the search write their diagnostics: nowhere (the
    // default), the log, or a stream of the caller's.
    int32_t setLogFile(FILE* stream) { return m_position.setLogFile(stream); }

    // The protocol log, the record of every line read and written: none until one is
    // opened. openLog empties the named file in the working directory and appends to
    // it from then on (platform/log_file.h); false, and no log, when it cannot.
    // useLog takes a stream its caller keeps open and closes. Either replaces the log
    // before it. closeLog ends the log once, telling the position first when it
    // writes there, so that nothing writes to a closed stream.
    bool openLog(const char* name);
    void useLog(FILE* stream);
    void closeLog();
    FILE* log() const { return m_log; }

    // The settings; none changes while a search runs. The deepest search (1 to
    // MAX_DEPTH), the threads a search may use (Searcher::setThreads), the table's
    // size in MiB (0: none; when the memory is refused the engine searches
    // without) and the best lines an interface is shown per depth.
    void setMaxDepth(int32_t n) { m_searcher.setMaxDepth(n); }
    uint32_t getMaxDepth() const { return m_searcher.getMaxDepth(); }
    void setThreads(uint32_t threads) { m_searcher.setThreads(threads); }
    uint32_t threads() const { return m_searcher.threads(); }
    // False when the system refused that much: the size is then what the table got.
    bool setHashMib(uint32_t mib) {
        m_hashMib = mib;
        if (m_table.resizeMib(mib)) return true;
        m_hashMib = static_cast<uint32_t>(m_table.bytes() / TranspositionTable::BYTES_PER_MIB);
        return false;
    }
    // The size last asked for, or after a refusal the size the table has.
    uint32_t hashMib() const { return m_hashMib; }
    // Every subtree the table kept is forgotten; its size stays.
    void clearHash() { m_table.clear(); }
    void setMultiPv(uint32_t lines) { m_multiPv = lines; }
    uint32_t multiPv() const { return m_multiPv; }

  private:
    struct FileCloser {
        void operator()(FILE* stream) const { std::fclose(stream); }
    };

    Position m_position;
    TranspositionTable m_table;
    Searcher m_searcher;
    uint32_t m_hashMib = 0;
    uint32_t m_multiPv = 1;
    // The log, and the same stream once more when the engine opened it itself.
    FILE* m_log = nullptr;
    std::unique_ptr<FILE, FileCloser> m_ownLog;
};
