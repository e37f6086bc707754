#include "platform/zeroed_pages.h"

#include <windows.h>

void* mapZeroedPages(std::size_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapPages(void* pages, std::size_t) {
    VirtualFree(pages, 0, MEM_RELEASE);
}

// Pages committed anew read as zero; only decommitting gives their room back.
void rezeroPages(void* pages, std::size_t bytes) {
    VirtualFree(pages, bytes, MEM_DECOMMIT);
    VirtualAlloc(pages, bytes, MEM_COMMIT, PAGE_READWRITE);
}
