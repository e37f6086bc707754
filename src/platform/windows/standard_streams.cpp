#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

// Standard input is read past the C library (see input_source.cpp), so only what
// the engine writes needs its line ends left alone. A stream that was never given
// a handle (a start from the desktop) writes nowhere, as a closed one would.
void prepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}
