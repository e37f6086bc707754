#include "platform/zeroed_pages.h"

#include <windows.h>

namespace {

// Committed pages are only charged; one write a page makes the system take and zero
// it now, not when the search first stores there.
void touchPages(void* pages, std::size_t bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t step = info.dwPageSize > 0 ? info.dwPageSize : 4096;
    volatile char* bytesOf = static_cast<volatile char*>(pages);
    for (std::size_t at = 0; at < bytes; at += step)
        bytesOf[at] = 0;
}

}  // namespace

void* mapZeroedPages(std::size_t bytes) {
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages != nullptr) touchPages(pages, bytes);
    return pages;
}

void unmapPages(void* pages, std::size_t) {
    VirtualFree(pages, 0, MEM_RELEASE);
}
