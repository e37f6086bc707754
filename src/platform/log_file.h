#pragma once

#include <cstdio>

// Opens the named file in the working directory as an empty log whose every write
// goes to the file's current end. Another process that shares the directory and
// empties the file again, as an interface starting the next game's engine does,
// then sees this one's later records after its own, never a hole of zero bytes.
// Null when the file cannot be opened or is no regular file (a directory, a
// device, a pipe, a symbolic link or another reparse point, which is never
// followed): the engine then runs without a log. The stream is binary, so
// its bytes are the same everywhere.
FILE* openEmptyAppendingLog(const char* name);
