#pragma once

#include <cstdio>
#include <string>

// A C stream whose exact bytes a test can compare, made as the system allows: in
// memory where the C library can (POSIX), else in a temporary file of the test's
// own that goes when the stream is closed (Windows).
class MemoryStream {
  public:
    MemoryStream();
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* stream() const { return m_stream; }
    // Everything written so far.
    std::string text();

  private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_stream = nullptr;
};
