#pragma once

#include <cstdio>
#include <string>

// Everything `write` puts into a C stream, read back byte for byte.
template <typename Writer>
std::string writtenText(Writer write) {
    FILE* stream = std::tmpfile();
    if (stream == nullptr) return "(no temporary file)";
    write(stream);
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    char chunk[256];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0)
        text.append(chunk, got);
    std::fclose(stream);
    return text;
}
