/*
 * Replaces the program's global new and delete to count heap requests, then asserts that a search
 * on a prepared engine makes none. The count is one running total for the whole process, and
 * allocationsDuring takes the difference across a call, so requests from worker threads are
 * included. Whatever may allocate, such as the piece sets, the workers and the log, has to be set
 * up before the measured call. Direct calls to malloc do not show in the count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "search_fixture.h"
#include "support/thread_setting.h"

// Every global allocation of this test program passes through here, so a test can
// tell whether a stretch of engine code asked for heap memory.
namespace {

// Atomic because search threads may allocate at the same time; its constant initial value is in
// place before any dynamic initialiser can call new.
std::atomic<long> g_allocations{0};

void* countedAllocation(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, which would look like exhaustion here, while operator new owes a
    // non-null pointer even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void* countedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
    ++g_allocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at alignment
    // 64 give 163 / 64 * 64 = 128. Size 0 stays 0, so one whole alignment unit is requested below.
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return countedAllocation(size);
}
void* operator new[](std::size_t size) {
    return countedAllocation(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would end the program, so failure becomes null; the
    // attempt has still been counted.
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return countedAllocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return countedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return countedAlignedAllocation(size, alignment);
}
// All the delete forms must be replaced along with new, since the memory comes from malloc or
// aligned_alloc and free is the match for both. Releases are not counted.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}

namespace {

using namespace search_test;

// A plain function pointer takes only lambdas without captures, and passing one needs no heap
// memory of its own.
long allocationsDuring(void (*work)(Engine&), Engine& board) {
    const long before = g_allocations.load();
    work(board);
    return g_allocations.load() - before;
}

// Guards the tests below: if the replaced operators were not in use, their expected zero would
// hold for no reason.
TEST(Allocations, TheCounterSeesAllocations) {
    Engine board;
    EXPECT_GT(allocationsDuring([](Engine& b) { b.newGame(); }, board), 0);
}

struct AllocationCase {
    const char* name;
    bool specialMoves;
    uint32_t depth;
    bool withLog;
};

constexpr AllocationCase ALLOCATION_CASES[] = {
    {"InitialDepth4", false, 4, false},
    {"InitialDepth3WithLog", false, 3, true},
    {"SpecialMovesDepth3WithLog", true, 3, true},
};

class NoAllocation : public testing::TestWithParam<AllocationCase> {
  protected:
    // The position and the settings; the piece sets are allocated here, before
    // anything is counted.
    void SetUp() override {
        const AllocationCase& c = GetParam();
        m_board.setLogFile(c.withLog ? m_log.stream() : nullptr);
        if (c.specialMoves) {
            setUp(m_board, SPECIAL_MOVES);
        } else {
            m_board.newGame();
        }
        prepare(m_board, true, c.depth);
    }
    // m_log is declared after m_board and so destroyed first; detaching it keeps the engine from
    // holding a stream whose owner is gone.
    void TearDown() override { m_board.setLogFile(nullptr); }

    Engine m_board;
    MemoryStream m_log;
};

TEST_P(NoAllocation, WhileThinkingSeeded) {
    EXPECT_EQ(allocationsDuring([](Engine& b) { b.searcher().thinkSeeded(31); }, m_board), 0);
    // A finished game would mean the search had found no move, and a count of zero would then say
    // little.
    EXPECT_FALSE(m_board.isGameOver());
}

TEST_P(NoAllocation, WhileThinkingOnTheClock) {
    EXPECT_EQ(allocationsDuring([](Engine& b) { b.think(); }, m_board), 0);
    EXPECT_FALSE(m_board.isGameOver());
}

// Split over threads, the search takes its workers, their positions and the room
// for its results from what setting the thread count prepared.
TEST_P(NoAllocation, WhileThinkingOnSeveralThreads) {
    Engine board;
    // Comes before the measured call because making workers allocates. Declared after the engine,
    // it is destroyed while the engine still exists.
    const ThreadSetting setting(board, 4);  // makes the workers for 4 threads
    board.setLogFile(GetParam().withLog ? m_log.stream() : nullptr);
    if (GetParam().specialMoves) {
        setUp(board, SPECIAL_MOVES);
    } else {
        board.newGame();
    }
    prepare(board, true, GetParam().depth);
    EXPECT_EQ(allocationsDuring([](Engine& b) { b.searcher().thinkSeeded(31); }, board), 0);
    // Shows that the search really ran on four threads, so the zero above does not come from a
    // single-threaded run.
    EXPECT_EQ(board.searcher().splitReport().threads, 4u);
    board.setLogFile(nullptr);
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// which binds each new case's name.
INSTANTIATE_TEST_SUITE_P(Searches, NoAllocation, testing::ValuesIn(ALLOCATION_CASES),
                         [](const testing::TestParamInfo<AllocationCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
