#pragma once

#include <cstdio>

// What the page or node hosting the engine offers it, asked on the host's own thread
// (host_library.js).
extern "C" {

// 1 under node, which has the files of the directory the program was started in;
// 0 in a browser, which has none.
int quorvel_host_keeps_files();

// The processors the engine may use; 0 when the host does not say.
int quorvel_host_processors();

// Standard input may be fed again (see quorvel_host_input); asked from any thread,
// run later on the host's.
void quorvel_host_input_wanted();

// Has node pass over SIGINT from now on; a page sends none.
void quorvel_host_ignore_interrupts();

// Has the host end the process as the noted request would have ended it.
void quorvel_host_end_as_stop_requested();
}

// The log opened as under POSIX, in the host's directory that the loader mounted as
// the working directory.
FILE* openLogInHostDirectory(const char* name);
