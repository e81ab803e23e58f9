// PNG files through libpng's simplified interface: 8-bit RGB pictures, top
// row first, in and out.
#pragma once

#include <string>
#include <vector>

// Writes w x h RGB pixels (3 bytes each, top row first) to path.
bool write_png(const char* path, int w, int h, const unsigned char* rgb, std::string& error);

// Reads any PNG as 8-bit RGB, top row first; transparency is laid over white.
bool read_png(const char* path, int& w, int& h, std::vector<unsigned char>& rgb, std::string& error);
