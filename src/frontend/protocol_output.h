#pragma once

// Everything the engine says to the interface goes to standard output and, as a
// record, to the protocol log: the engine's (Engine::log), handed to each writer,
// and none when it is null. Texts that came from outside are always passed as
// data, never as a format.
//
// The writers take one lock, so replies written from an input reader's hook (see
// input_reader.h) and from the main thread never interleave.

#include <cstdio>
#include <mutex>
#include <string_view>

#include "board/position.h"

// What marks each record in the protocol log, the same in both protocols: a line
// read from an xboard or UCI interface, a line typed at the console, a reply made
// from one of the program's formats, and a whole reply line.
constexpr const char* PROTOCOL_READ_PREFIX = "--> ";
constexpr const char* CONSOLE_READ_PREFIX = "> ";
constexpr const char* SENT_FORMATTED_PREFIX = "--> ";
constexpr const char* SENT_LINE_PREFIX = "<-- ";

// The program's protocol log, in the working directory.
constexpr const char* LOG_FILE_NAME = "log.txt";

// Holds the writers' lock for a run of writes that must stay together; the writers
// themselves may be called while it is held.
std::unique_lock<std::recursive_mutex> holdProtocolOutput();

// Where a reply line's newline comes from. An xboard reply carries its own, and
// standard output gets one more after it: the empty line that follows every reply.
// A UCI line comes without one, and gets it on standard output and in the log alike.
enum class LineEnd { InText, Added };

// One complete reply. Standard output gets the text and a newline; the log gets
// "<-- ", the text and a newline unless the text ends with one (so a reply cut
// before its newline still ends its record), and is flushed.
void sendLine(FILE* log, const char* text, LineEnd end);

// An xboard reply, its newline in the text.
inline void sendLine(FILE* log, const char* text) {
    sendLine(log, text, LineEnd::InText);
}

// A message made of one of the program's own formats and its arguments. The log
// gets "--> " and exactly the text that went out; it is not flushed here.
void sendFormatted(FILE* log, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The reply to a refused move, quoting what the interface sent as the move; the
// board follows in the log.
void sendIllegalMove(FILE* log, const Position& board, const char* moveText);

// The result when the side to move has no move, newline included: the other side
// mates when the king of the side to move is attacked, otherwise it is stalemate.
const char* resultLine(const Position& board, bool whiteWasToMove);

// The result line as a reply; the board follows in the log.
void sendResult(FILE* log, const Position& board, bool whiteWasToMove);

// The record of a line just read: the prefix and the whole line as read, however
// long, NUL bytes included, and a newline unless the line has one. Empty lines leave
// no record.
void logLineRead(FILE* log, const char* prefix, std::string_view line);
