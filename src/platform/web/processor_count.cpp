#include "platform/processor_count.h"

#include "platform/web/host.h"

uint32_t allowedProcessors() {
    const int count = quorvel_host_processors();
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}
