#include "platform/zeroed_pages.h"

#include <sys/mman.h>

void* mapZeroedPages(std::size_t bytes) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    // Large pages, where the system has them, spare the walk most address misses.
    madvise(pages, bytes, MADV_HUGEPAGE);
    return pages;
}

void unmapPages(void* pages, std::size_t bytes) {
    munmap(pages, bytes);
}

void rezeroPages(void* pages, std::size_t bytes) {
    madvise(pages, bytes, MADV_DONTNEED);
}
