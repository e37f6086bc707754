#pragma once

#include <cstddef>
#include <string_view>

#include "board/decimal_integer.h"

// A line from an interface, as the protocol choice and UCI read it: a sequence of
// words between blanks, which are spaces, tabs and the line's end, a carriage
// return included, as some interfaces send it. A control character, NUL among them,
// is unreadable: it reads as a blank, so it ends the word before it and hides none
// of the line.
class LineWords {
  public:
    explicit LineWords(std::string_view line) : m_rest(line) {}

    // The next word, or false at the end of the line.
    bool next(std::string_view& word) {
        skipBlanks();
        if (m_rest.empty()) return false;
        std::size_t end = 0;
        while (end < m_rest.size() && !isBlank(m_rest[end]))
            ++end;
        word = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return true;
    }

    // The next word without taking it; empty at the end of the line.
    std::string_view peek() const {
        LineWords copy = *this;
        std::string_view word;
        return copy.next(word) ? word : std::string_view();
    }

    bool atEnd() const { return peek().empty(); }

    // Everything after the words taken, blanks at both ends removed.
    std::string_view rest() const {
        std::string_view rest = m_rest;
        while (!rest.empty() && isBlank(rest.front()))
            rest.remove_prefix(1);
        while (!rest.empty() && isBlank(rest.back()))
            rest.remove_suffix(1);
        return rest;
    }

    // As a byte: char is signed on some systems and unsigned on others (ARM).
    static constexpr bool isBlank(char c) {
        constexpr unsigned char LAST_CONTROL = 0x1f;
        constexpr unsigned char DELETE = 0x7f;
        const auto byte = static_cast<unsigned char>(c);
        return byte == ' ' || byte <= LAST_CONTROL || byte == DELETE;
    }

  private:
    void skipBlanks() {
        while (!m_rest.empty() && isBlank(m_rest.front()))
            m_rest.remove_prefix(1);
    }

    std::string_view m_rest;
};
