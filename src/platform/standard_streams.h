#pragma once

// The descriptor of standard input, which the input reader reads.
constexpr int STANDARD_INPUT_DESCRIPTOR = 0;

// Readies the three standard streams before anything else is opened: a stream
// started closed is taken by the null device (it reads as empty and swallows what
// is written), so that the log never gets its descriptor and the replies never land
// among the log's records; and every stream passes its bytes unchanged, "\n" line
// ends included, where the system would otherwise translate them (Windows).
void prepareStandardStreams();
