#pragma once

#include <cstdint>
#include <string>

// The transposition table's size as the front ends set it: QUORVEL_HASH at the
// start, UCI's Hash option later.

// Sizes the table to `mib` MiB. When the system refuses so much, the table keeps the
// largest smaller size it gives, and `note` says so, naming both sizes after
// `asker` (the setting's name); `note` is empty otherwise.
void sizeHashTable(const char* asker, uint32_t mib, std::string& note);

// The size in MiB the table was last given: what was asked, or after a refusal what
// the table has. Before the first sizing, what QUORVEL_HASH asks for.
uint32_t hashTableMib();
