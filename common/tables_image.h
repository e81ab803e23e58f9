// The raw image of the object tables that `vantor-replay --tables` writes and
// the browser's replay returns: the same bytes from one function.
#pragma once

#include <vector>

// ships, vantors, bullets, bases as they lie in memory, then ship_count,
// vantor_count, bullet_count, base_count as 4-byte little-endian ints.
std::vector<unsigned char> tables_image();
