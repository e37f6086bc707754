#include "platform/zeroed_pages.h"

#include <cstdlib>
#include <cstring>

namespace {

// WebAssembly memory grows in pages of this size and never gives them back.
constexpr std::size_t WASM_PAGE_BYTES = 65536;

std::size_t wholePages(std::size_t bytes) {
    return (bytes + WASM_PAGE_BYTES - 1) / WASM_PAGE_BYTES * WASM_PAGE_BYTES;
}

}  // namespace

// The pages lie inside the module's own memory, which grows to hold them, at once and
// for good; a request beyond the memory's limit is refused.
void* mapZeroedPages(std::size_t bytes) {
    if (bytes == 0 || wholePages(bytes) < bytes) return nullptr;
    void* pages = std::aligned_alloc(WASM_PAGE_BYTES, wholePages(bytes));
    if (pages != nullptr) std::memset(pages, 0, bytes);
    return pages;
}

void unmapPages(void* pages, std::size_t) {
    std::free(pages);
}

void rezeroPages(void* pages, std::size_t bytes) {
    std::memset(pages, 0, bytes);
}
