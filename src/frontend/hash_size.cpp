#include "frontend/hash_size.h"

#include <optional>

#include "search/transposition_table.h"

namespace {

std::optional<uint32_t> g_sizedMib;  // none before the first sizing

}  // namespace

void sizeHashTable(const char* asker, uint32_t mib, std::string& note) {
    TranspositionTable& table = transpositionTable();
    note.clear();
    g_sizedMib = mib;
    if (table.resizeMib(mib)) return;
    const uint32_t had = static_cast<uint32_t>(table.bytes() / TranspositionTable::BYTES_PER_MIB);
    g_sizedMib = had;
    note = std::string(asker) + " " + std::to_string(mib) + " MiB refused by the system: " +
           (had > 0 ? "the table has " + std::to_string(had) + " MiB" : "there is no table");
}

uint32_t hashTableMib() {
    return g_sizedMib.value_or(defaultHashMib());
}
