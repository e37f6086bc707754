#include "platform/zeroed_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace {

// What the system says it can still give without taking memory from others, in
// bytes; the most a size_t holds when it does not say. Writing every page of a
// mapping it has granted beyond that would not fail: the system would end a
// process instead, so the mapping is refused here.
std::size_t availableBytes() {
    std::size_t most = ~std::size_t{0};
    if (std::FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kib = 0;
        while (std::fgets(line, sizeof line, info) != nullptr) {
            if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
                most = static_cast<std::size_t>(kib) * 1024;
                break;
            }
        }
        std::fclose(info);
    }
    return most;
}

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
    if (bytes > availableBytes()) return nullptr;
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
