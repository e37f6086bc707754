#pragma once

#include <cstddef>

// Memory straight from the system in whole pages: zeroed when handed out, and taking
// room only once a page is written, so a large table costs what is filled of it.

// Null when the system refuses.
void* mapZeroedPages(std::size_t bytes);

// Gives back what mapZeroedPages handed out, with the same size.
void unmapPages(void* pages, std::size_t bytes);

// Hands the pages' room back: they read as zero again.
void rezeroPages(void* pages, std::size_t bytes);
