#include "platform/log_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

namespace {

// Others may read the log while the engine writes it, and empty or delete it, as a
// new engine in the same directory or a cleaning interface would.
constexpr DWORD SHARED = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Whether the handle is a plain file on a disk: no device, and no reparse point (a
// symbolic link or a junction), which in a shared directory may lead to anyone's
// file.
bool isPlainDiskFile(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information = {};
    return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The file emptied, and open for writing at its end only: the system puts every
// write there, whoever else writes. A reparse point is opened as itself, not
// followed, and the file is emptied only once it is known to be a plain disk file.
HANDLE emptiedForAppending(const char* name) {
    const HANDLE whole = CreateFileA(name, GENERIC_WRITE, SHARED, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (whole == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;
    HANDLE end = INVALID_HANDLE_VALUE;
    if (isPlainDiskFile(whole) && SetEndOfFile(whole))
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
