#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "oracle/test_positions.h"
#include "support/page_faults.h"
#include "support/table_loan.h"

// The search keeps its working state in its own frames and members, and the
// transposition table is made when it is sized: while a search runs, nothing comes
// from the heap. This test binary counts every allocation.

namespace {

bool g_counting = false;
long g_allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace oracle {
namespace {

TEST(SearchAllocation, NothingIsAllocatedWhileSearching) {
    for (const char* name : {"start, White", "promotions, Black", "full histories, White"}) {
        for (const TestPosition& position : testPositions()) {
            if (std::string(name) != position.name) continue;
            SCOPED_TRACE(name);
            Engine board;
            board.table().resize(DEFAULT_TABLE_BYTES);
            ASSERT_EQ(setUp(board, position), "");
            board.setMaxDepth(4);
            bool kingCaptured = false;
            g_allocations = 0;
            g_counting = true;
            board.searcher().search(kingCaptured);
            g_counting = false;
            EXPECT_EQ(g_allocations, 0);
        }
    }
}

// The table's pages are resident once it is sized, and clearing keeps them: a search
// that stores all over a fresh or a cleared table faults in none of its memory. (A
// table whose pages came at first write would fault here on every page it reaches,
// a whole large page at a time.)
TEST(SearchAllocation, NoTablePageIsFaultedInWhileSearching) {
    const TestPosition* start = nullptr;
    for (const TestPosition& position : testPositions())
        if (std::string(position.name) == "start, White") start = &position;
    ASSERT_NE(start, nullptr);
    Engine engine;
    ASSERT_EQ(setUp(engine, *start), "");
    engine.setMaxDepth(4);
    bool kingCaptured = false;
    engine.searcher().search(kingCaptured);  // its own stack and frames, without a table

    engine.table().resize(DEFAULT_TABLE_BYTES);
    for (const char* when : {"fresh", "cleared"}) {
        SCOPED_TRACE(when);
        const long before = pageFaults();
        engine.searcher().search(kingCaptured);
        EXPECT_EQ(pageFaults() - before, 0);
        engine.table().clear();
    }
}

}  // namespace
}  // namespace oracle
