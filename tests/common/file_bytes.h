// A file's bytes read whole, for tests with and without GoogleTest (the
// scratch folders' tests, the soak).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

// The whole contents of the file at path, empty when it cannot be read.
inline std::string bytes_of(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
