#pragma once

// What the engine says in UCI: whole lines on standard output, each also recorded
// in the protocol log behind "<-- ", as xboard replies are. Texts that came from
// outside are passed as data, never as a format. The writers take protocol_output's
// lock, so lines written from the input reader's hook never interleave with others.

// One line, given without its newline.
void sendUciLine(const char* text);

// One line made of one of the program's own formats and its arguments; it is cut
// at UCI_REPLY_SIZE - 1 characters.
void sendUciFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The record of a UCI line read: "--> " and the whole line as read, however long.
void logUciLineRead(const char* line);

// Room for the longest reply: an info line with a full 41-move line.
constexpr unsigned UCI_REPLY_SIZE = 1024;
