#pragma once
// The fuzzed bytes as a file: the parsers under test read files from outside.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string WriteFuzzFile(const char* suffix, const uint8_t* data, size_t size) {
    std::string path = "/tmp/vqfuzz-" + std::to_string(getpid()) + suffix;
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
