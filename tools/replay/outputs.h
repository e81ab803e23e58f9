// What a replay writes: the per-step trace line, the frame as a PNG or raw,
// and the raw image of the object tables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct output_file;

// One JSON object for the state after step, with a newline.
void write_trace_line(std::FILE* out, long long step);

// The frame buffer as a 640 x 480 RGB PNG, screen row 479 as the image's top
// row. False with a one-line error on failure. Both frames and the tables
// are written as every output is (system/output_file.h), or onto standard
// output when path is "-".
bool write_frame_png(const std::string& path, std::string& error);

// The frame buffer's 921,600 bytes as they lie in memory: 640 x 480 RGB,
// screen row 0 (the bottom) first. False with a one-line error on failure.
bool write_frame_raw(const std::string& path, std::string& error);

// The tables image (common/tables_image.h) into the file at path.
// False with a one-line error on failure.
bool write_tables(const std::string& path, std::string& error);

// The most steps a WAV file can hold (its data size is 32 bits).
constexpr long long wav_step_limit = 1342177;

// Writes a 48,000 Hz stereo 16-bit WAV header for steps steps of sound into
// out; wav_step writes each step's samples after it.
void write_wav_header(std::FILE* out, long long steps);

// One step's samples (game/tick.h's step_sound) as little-endian 16-bit words.
void write_wav_step(std::FILE* out, const int16_t* samples);
