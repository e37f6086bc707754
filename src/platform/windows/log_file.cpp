#include "platform/log_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

namespace {

// Others may read the log while the engine writes it, and empty or delete it, as a
// new engine in the same directory or a cleaning interface would.
constexpr DWORD SHARED = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file emptied, and open for writing at its end only: the system puts every
// write there, whoever else writes. Emptied only once it is known to be a file on a
// disk rather than a device.
HANDLE emptiedForAppending(const char* name) {
    const HANDLE whole = CreateFileA(name, GENERIC_WRITE, SHARED, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (whole == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    HANDLE end = INVALID_HANDLE_VALUE;
    if (GetFileType(whole) == FILE_TYPE_DISK && SetEndOfFile(whole))
        end = ReOpenFile(whole, FILE_APPEND_DATA | SYNCHRONIZE, SHARED, 0);
    CloseHandle(whole);
    return end;
}

}  // namespace

FILE* openEmptyAppendingLog(const char* name) {
    const HANDLE file = emptiedForAppending(name);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* log = _fdopen(descriptor, "ab");
    if (log == nullptr) _close(descriptor);
    return log;
}
