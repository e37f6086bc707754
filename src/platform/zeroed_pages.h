#pragma once

#include <cstddef>

// Memory straight from the system in whole pages, zeroed and resident when handed
// out: every page is written once here, so that whoever fills it later (a search)
// never waits for the system to find or zero a page.

// Null when the system refuses, or has not that much memory to spare.
void* mapZeroedPages(std::size_t bytes);

// Gives back what mapZeroedPages handed out, with the same size.
void unmapPages(void* pages, std::size_t bytes);
