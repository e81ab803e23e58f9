// PNG files for the tools: one writer of 8-bit RGB pictures (libpng's classic
// interface, rows in any order in memory; RGBA ones too, for icons) and one reader of any PNG as 8-bit
// RGB, top row first (libpng's simplified interface). A build without libpng
// (the Windows one) links png_none.cpp instead, which writes and reads none.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

// Whether this build reads and writes PNG files.
bool png_supported();

// Writes a w x h 8-bit RGB picture to path. Its top row is the 3 * w bytes at
// top, each next row row_step bytes further on (negative for a picture kept
// bottom row first); with srgb the file also says its colours are sRGB.
// Written as every output is (system/output_file.h); on failure returns
// false with "cannot write <path>: <reason>" in error, path as it was.
bool write_png(const char* path, int w, int h, const unsigned char* top, std::ptrdiff_t row_step, bool srgb,
               std::string& error);

// Writes a w x h 8-bit RGBA picture (straight alpha, 0 transparent), rows top
// first and next to one another, to path as write_png does.
bool write_png_rgba(const char* path, int w, int h, const unsigned char* top, bool srgb, std::string& error);

// The same picture encoded onto stream (standard output), which stays open.
// A failed write is left in the stream's error state (std::ferror) for the
// caller to report; any other failure returns false with "cannot write
// <name>: <reason>" in error.
bool write_png_stream(std::FILE* stream, const char* name, int w, int h, const unsigned char* top,
                      std::ptrdiff_t row_step, bool srgb, std::string& error);

// Reads any PNG as 8-bit RGB, top row first, at most 10000 x 10000 pixels (a
// map's size); transparency is laid over white. A FIFO or device that is not
// a regular file is refused, not waited on.
bool read_png(const char* path, int& w, int& h, std::vector<unsigned char>& rgb, std::string& error);
