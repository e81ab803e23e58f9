// The game's loading of its map: the loading screen over the read of the
// file, for the start and for every new game.
#pragma once

// Reads map file n ("map/<n>.map" under the current directory, or the file set
// with set_map_file) into the grid and the ships, vantors and bullets tables,
// behind the loading screen, then waits 3 seconds. The tables are not reset
// here. A missing, unreadable or short file is reported on stderr and on the
// loading screen, and so is a folder, or a FIFO or device that is not a
// regular file; whatever it did not supply keeps its previous contents.
void load_map(int n);

// Makes load_map read this file whatever n is (the tools' --map); null undoes it.
void set_map_file(const char* path);
