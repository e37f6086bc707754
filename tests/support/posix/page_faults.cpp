/*
 * Adds up getrusage's two fault counters, which cover all threads of the process.
 */
#include "support/page_faults.h"

#include <sys/resource.h>

long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
