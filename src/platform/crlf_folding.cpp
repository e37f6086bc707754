/*
 * Drops the carriage return of each CRLF pair in one pass, with a single flag as the only state
 * between calls.
 */
#include "platform/crlf_folding.h"

std::size_t CrlfFolding::fold(const char* input, std::size_t length, char* output) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < length; ++index) {
        const char byte = input[index];
        // In "\r\r\n" the second return releases the first, then the newline drops the second,
        // leaving "\r\n".
        if (m_carriageReturnHeld && byte != '\n') output[kept++] = '\r';
        m_carriageReturnHeld = byte == '\r';
        if (!m_carriageReturnHeld) output[kept++] = byte;
    }
    return kept;
}

std::size_t CrlfFolding::finish(char* output) {
    if (!m_carriageReturnHeld) return 0;
    // Cleared so that a repeated call adds nothing.
    m_carriageReturnHeld = false;
    output[0] = '\r';
    return MOST_ADDED;
}
