#include "platform/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {

// One write a page makes the system take and zero it now (a whole large page at its
// first write), not when the search first stores there.
void touchPages(void* pages, std::size_t bytes) {
    const long reported = sysconf(_SC_PAGESIZE);
    const std::size_t step = reported > 0 ? static_cast<std::size_t>(reported) : 4096;
    volatile char* bytesOf = static_cast<volatile char*>(pages);
    for (std::size_t at = 0; at < bytes; at += step)
        bytesOf[at] = 0;
}

}  // namespace

void* mapZeroedPages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Large pages, where the system has them, spare the walk most address misses.
    madvise(pages, bytes, MADV_HUGEPAGE);
    touchPages(pages, bytes);
    return pages;
}

void unmapPages(void* pages, std::size_t bytes) {
    munmap(pages, bytes);
}
