// The game's loading of its map: the loading screen over the read of the
// file, for the start and for every new game.
#pragma once

#include <cstddef>
#include <string>

// Reads map file n ("map/<n>.map" under the current directory, or the file set
// with set_map_file) into the grid and the ships, vantors and bullets tables,
// behind the loading screen, then waits 3 seconds. The tables are not reset
// here. A missing, unreadable or short file is reported on stderr and on the
// loading screen (with the full path that was tried on the line under the
// report), and so is a folder, or a FIFO or device that is not a
// regular file; whatever it did not supply keeps its previous contents.
// Asked to end between two pieces of the read (platform_end_asked), it stops
// reading there without a report; the game ends after the wait, as a quit
// asked during the wait ends it.
void load_map(int n);

// Makes load_map read this file whatever n is (the tools' --map); null undoes it.
void set_map_file(const char* path);

// Makes load_map take the digest of each map it reads (world/map.h's
// map_digest, over the bytes it read), for the best times; off at start.
void take_map_digests(bool on);

// The digest of the map load_map read last; "" before the first read, when
// digests are not taken, or when the file could not be read.
const std::string& loaded_map_digest();

// The characters of a line from the loading screen's left margin (column 100)
// to the frame's right edge, 8 columns a character.
constexpr std::size_t loading_line_chars = 67;

// A path as the loading screen shows it in the game's font: each byte outside
// printable ASCII as '?', and when it is longer than width, its middle
// replaced by "..." so that it is width long, its start and end kept.
std::string path_for_screen(const std::string& path, std::size_t width);
