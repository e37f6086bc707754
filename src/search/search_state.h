#pragma once

#include <cstddef>
#include <cstdint>

#include "board/move_word.h"
#include "board/position.h"
#include "board/root_restriction.h"
#include "search/move_count.h"
#include "search/root_progress.h"
#include "search/search_line.h"
#include "search/search_rule.h"
#include "search/split_report.h"
#include "search/tie_break_random.h"

constexpr uint32_t DEFAULT_DEPTH = 4;
// The move text with its terminator: the longest, a promotion, has five characters.
constexpr size_t MOVE_TEXT_SIZE = 8;

// What the walks of a search read and write as they go: the settings they search
// by, the line arrays, the best lines and the chosen line, the tie-break random
// generator, the counters and the root restriction and progress. A searcher keeps
// it to itself (searcher.h); the walks reach it as its friends or through
// search/walk_access.h, which nothing outside search/ includes.
struct SearchState {
    explicit SearchState(Position& position) : m_position(position) {}

    Position& m_position;
    // Within 1..MAX_DEPTH: Searcher::setMaxDepth is its one way in.
    uint32_t m_maxDepth = DEFAULT_DEPTH;
    // How lines are valued: the engine's own rule unless a front end asks otherwise.
    SearchRule m_rule = SearchRule::LINE_SUM;
    uint32_t m_searchPly = 0;
    bool m_whiteToMove = true;
    // The exhaustive count: every move of the tree, the subtrees from the table at
    // their full size. The same at every thread count and table size.
    MoveCount m_movesConsidered;
    // The work done: the moves the search generated itself and the table entries it
    // used in their place, its workers' included. It differs with the threads and the
    // table; 64 bits hold years of it.
    uint64_t m_work = 0;
    char m_moveText[MOVE_TEXT_SIZE] = {};
    MoveWord m_pvMoves[MAX_LINE] = {};
    int32_t m_pvScores[MAX_LINE] = {};
    uint32_t m_nBestLines = 0;
    SearchLine** m_bestLines = nullptr;
    TieBreakRandom m_random;
    RootProgress m_rootProgress;
    // Where the root notes its progress: the searcher's own, or, on the workers of a
    // parallel search, the searched one's.
    RootProgress* m_progressNotes = &m_rootProgress;
    // The root moves the search may choose from; empty: all of them.
    RootRestriction m_rootRestriction;
    SearchLine m_chosenLine;
    // Set when the last root search found no move: the side to move has none.
    bool m_gameOver = false;
    bool m_stopped = false;
    SplitReport m_splitReport;
    uint64_t m_uncachedReruns = 0;
};
