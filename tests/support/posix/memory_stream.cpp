/*
 * Backs the stream with heap memory that open_memstream grows.
 */
#include "support/memory_stream.h"

#include <cstdlib>

MemoryStream::MemoryStream() : m_stream(open_memstream(&m_buffer, &m_size)) {}

MemoryStream::~MemoryStream() {
    if (m_stream != nullptr) std::fclose(m_stream);
    std::free(m_buffer);
}

std::string MemoryStream::text() {
    // Until this flush, m_buffer and m_size may be stale.
    std::fflush(m_stream);
    return std::string(m_buffer, m_size);
}
