/*
 * Sets the table size and, on a refusal, reads back what the engine holds; zero there means no
 * table.
 */
#include "frontend/hash_size.h"

void sizeHashTable(Engine& engine, const char* asker, uint32_t mib, std::string& note) {
    note.clear();
    if (engine.setHashMib(mib)) return;
    const uint32_t had = engine.hashMib();
    note = std::string(asker) + " " + std::to_string(mib) + " MiB refused by the system: " +
           (had > 0 ? "the table has " + std::to_string(had) + " MiB" : "there is no table");
}
