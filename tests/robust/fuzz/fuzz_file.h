// The fuzz targets' input as a file: the readers of files open it by its
// path, as they open the player's, and each input rewrites the same file.
#pragma once

#include <cstddef>
#include <cstdint>

// The path of a private temporary file holding exactly size bytes of data;
// the file and its folder are removed when the process exits.
const char* input_as_file(const uint8_t* data, std::size_t size);
