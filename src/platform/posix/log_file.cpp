#include "platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t LOG_PERMISSIONS = 0666;  // as fopen creates files, less the umask

bool isRegularFile(int descriptor) {
    struct stat status = {};
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

FILE* openEmptyAppendingLog(const char* name) {
    // Opened without waiting, so a pipe in the log's place cannot hold up the start,
    // and emptied only once it is known to be a regular file. A symbolic link is not
    // followed: in a shared directory it may point at anyone's file, which the log
    // would empty and overwrite.
    const int descriptor = open(
        name, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, LOG_PERMISSIONS);
    if (descriptor < 0) return nullptr;
    const bool usable = isRegularFile(descriptor) && ftruncate(descriptor, 0) == 0 &&
                        fcntl(descriptor, F_SETFL, O_APPEND) == 0;
    FILE* log = usable ? fdopen(descriptor, "ab") : nullptr;
    if (log == nullptr) close(descriptor);
    return log;
}
