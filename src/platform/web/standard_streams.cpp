#include "platform/standard_streams.h"

// The host hands the engine its streams open: input through the input source's queue,
// output through the loader's writer, which passes every byte unchanged.
void prepareStandardStreams() {}
