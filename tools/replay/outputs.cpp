// Trace lines, PNG and raw frames and table images of a replay.
#include "tools/replay/outputs.h"

#include "common/tables_image.h"

#include "game/sound.h"
#include "game/state.h"
#include "raster/frame.h"
#include "system/output_file.h"
#include "tools/common/png_file.h"
#include "world/tables.h"

#include <cerrno>
#include <cmath>
#include <vector>

// A float as JSON that reads back to the same float; JSON has no NaN or
// infinities, so those are written as the strings "NaN", "Infinity", "-Infinity".
static void put_float(std::FILE* out, float v)
{
    if (std::isnan(v))
        std::fputs("\"NaN\"", out);
    else if (std::isinf(v))
        std::fputs(v > 0 ? "\"Infinity\"" : "\"-Infinity\"", out);
    else
        std::fprintf(out, "%.9g", static_cast<double>(v));
}

void write_trace_line(std::FILE* out, long long step)
{
    const ship_entity& s = ships[1];
    std::fprintf(out,
                 "{\"step\":%lld,\"frame_count\":%d,\"fire_stamp\":%d,\"random_state\":%u,\"camera\":[%d,%d],"
                 "\"counts\":{\"vantors\":%d,\"ships\":%d,\"bases\":%d,\"bullets\":%d},\"ship\":{\"active\":%d,\"x\":",
                 step, frame_count, fire_stamp, static_cast<unsigned>(random_state), map_sx, map_sy, vantor_count,
                 ship_count, base_count, bullet_count, s.active);
    const float ship_words[] = {s.x, s.y, s.angle, s.vx, s.vy, s.hp, s.hp_max};
    const char* after[] = {",\"y\":", ",\"angle\":", ",\"vx\":", ",\"vy\":", ",\"hp\":", ",\"hp_max\":", "},\"bases_hp\":["};
    for (int k = 0; k < 7; ++k) {
        put_float(out, ship_words[k]);
        std::fputs(after[k], out);
    }
    for (int i = 1; i <= 4; ++i) {
        put_float(out, bases[i].hp);
        std::fputs(i < 4 ? "," : "]", out);
    }
    // Alive: in play among the indices that take part in the game.
    int vantors_alive = 0, bullets_alive = 0;
    for (int i = 1; i <= 99; ++i)
        vantors_alive += vantors[i].active == 1;
    for (int i = 1; i < bullet_slots; ++i)
        bullets_alive += bullets[i].active == 1;
    std::fprintf(out, ",\"vantors_alive\":%d,\"bullets_alive\":%d}\n", vantors_alive, bullets_alive);
}

// After a write onto standard output: a failure's reason kept for the line
// the end of the run gives (checked_stdout).
static void note_stdout_write()
{
    if (std::ferror(stdout))
        note_stdout_failure(errno);
}

bool write_frame_png(const std::string& path, std::string& error)
{
    // The image's top row is the screen's top row, 479.
    const std::ptrdiff_t row = frame_w * 3;
    const unsigned char* top = frame_buffer + (frame_h - 1) * row;
    if (path != "-")
        return write_png(path.c_str(), frame_w, frame_h, top, -row, false, error);
    const bool encoded = write_png_stream(stdout, "standard output", frame_w, frame_h, top, -row, false, error);
    note_stdout_write();
    return encoded;
}

// n bytes at data into the file at path as every output is written, or onto
// standard output for "-", whose failed write the end of the run reports.
static bool write_bytes(const std::string& path, const void* data, std::size_t n, std::string& error)
{
    if (path == "-") {
        std::fwrite(data, n, 1, stdout);
        note_stdout_write();
        return true;
    }
    output_file out;
    if (!begin_output(path.c_str(), out, error))
        return false;
    // A failed write sets the stream's error, which finish_output reports.
    std::fwrite(data, n, 1, out.stream);
    return finish_output(out, error);
}

bool write_frame_raw(const std::string& path, std::string& error)
{
    return write_bytes(path, frame_buffer, static_cast<std::size_t>(frame_w) * frame_h * 3, error);
}

bool write_tables(const std::string& path, std::string& error)
{
    const std::vector<unsigned char> image = tables_image();
    return write_bytes(path, image.data(), image.size(), error);
}

// v as n little-endian bytes.
static void put_le(std::FILE* out, uint32_t v, int n)
{
    for (int k = 0; k < n; ++k)
        std::fputc(static_cast<int>(v >> (8 * k) & 0xFFu), out);
}

void write_wav_header(std::FILE* out, long long steps)
{
    const uint32_t data = static_cast<uint32_t>(steps * sound_step_samples * 2);
    std::fputs("RIFF", out);
    put_le(out, 36 + data, 4);
    std::fputs("WAVEfmt ", out);
    put_le(out, 16, 4);
    put_le(out, 1, 2); // PCM
    put_le(out, 2, 2); // channels
    put_le(out, sound_rate, 4);
    put_le(out, sound_rate * 4, 4); // bytes a second
    put_le(out, 4, 2);              // bytes a frame
    put_le(out, 16, 2);             // bits a sample
    std::fputs("data", out);
    put_le(out, data, 4);
}

void write_wav_step(std::FILE* out, const int16_t* samples)
{
    unsigned char bytes[2 * sound_step_samples];
    for (int k = 0; k < sound_step_samples; ++k) {
        const uint16_t v = static_cast<uint16_t>(samples[k]);
        bytes[2 * k] = static_cast<unsigned char>(v & 0xFFu);
        bytes[2 * k + 1] = static_cast<unsigned char>(v >> 8);
    }
    std::fwrite(bytes, sizeof bytes, 1, out);
}
