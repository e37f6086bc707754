#include "support/memory_stream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>

namespace {

// A file of a name no other test process holds, deleted when its last handle goes.
// The C library's tmpfile picks names that test processes running side by side
// may both pick.
FILE* openTemporaryFile() {
    char directory[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (GetTempPathA(sizeof directory, directory) == 0) return nullptr;
    if (GetTempFileNameA(directory, "qvt", 0, name) == 0) return nullptr;
    const HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, "w+b");
    if (stream == nullptr) _close(descriptor);
    return stream;
}

}  // namespace

MemoryStream::MemoryStream() : m_stream(openTemporaryFile()) {}

MemoryStream::~MemoryStream() {
    if (m_stream != nullptr) std::fclose(m_stream);
}

std::string MemoryStream::text() {
    std::fflush(m_stream);
    const long end = std::ftell(m_stream);
    std::string written(end > 0 ? static_cast<size_t>(end) : 0, '\0');
    std::rewind(m_stream);
    written.resize(std::fread(&written[0], 1, written.size(), m_stream));
    std::fseek(m_stream, 0, SEEK_END);
    return written;
}
