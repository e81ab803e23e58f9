// What the fuzz targets share: their input as a file (the readers of files
// open it by its path, as they open the player's, and each input rewrites the
// same file), and the run's buffers and angle tables set up once.
#pragma once

#include <cstddef>
#include <cstdint>

// The run's buffers allocated and the angle tables built; a buffer that
// cannot be had ends the process, naming it.
void set_up_run();

// The path of a private temporary file holding exactly size bytes of data;
// the file and its folder are removed when the process exits.
const char* input_as_file(const uint8_t* data, std::size_t size);
