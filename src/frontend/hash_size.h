#pragma once

#include <cstdint>
#include <string>

#include "search/engine.h"

// The engine's table size as the front ends set it: QUORVEL_HASH at the start, UCI's
// Hash option later.

// Sizes the engine's table to `mib` MiB. When the system refuses so much, the table
// keeps the largest smaller size it gives, and `note` says so, naming both sizes
// after `asker` (the setting's name); `note` is empty otherwise.
void sizeHashTable(Engine& engine, const char* asker, uint32_t mib, std::string& note);
