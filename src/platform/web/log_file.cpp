#include "platform/log_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/web/host.h"

namespace {

// Node's files cannot be opened without waiting, so what is no regular file (a pipe
// that nobody reads would hold up the start) is passed over before the opening. The
// module's file system cannot stat everything node's can (a pipe, for one): only a
// name that is not there yet is a log to create.
bool mayBeLog(const char* name) {
    struct stat status = {};
    if (stat(name, &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode);
}

}  // namespace

// A page keeps no log: it has no files, and its lines are already with it.
FILE* openEmptyAppendingLog(const char* name) {
    if (quorvel_host_keeps_files() == 0 || !mayBeLog(name)) return nullptr;
    return openLogInHostDirectory(name);
}
