// `vantor-map preview`: the map as a picture, north up as in the game: rock
// white, open black (each block of scale x scale cells by majority), vantors
// red, bases yellow rings (the home base with a second ring), the start blue.
#include "tools/map/commands.h"
#include "generator/map_file.h"
#include "system/output_file.h"
#include "tools/common/png_file.h"

#include "math/convert.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Draws a map file as an RGB picture whose first row is the map's north edge. The command settles
// the output name, reads the map into a grid, shades each block of cells by its count of rock,
// paints the markers on top and writes the PNG. Rings and dots go through put, which turns a map
// position into a pixel and drops what falls outside.
struct picture {
    int w, h;
    std::vector<unsigned char> rgb;
};

// Paints the picture pixel under map position (x, y), if it has one.
void put(picture& p, int scale, double x, double y, int dx, int dy, const unsigned char* colour)
{
    // Written as a negated test so that a NaN coordinate, which fails every one of these
    // comparisons, is dropped before it is cut to an integer.
    if (!(x >= 0 && y >= 0 && x < map_size && y < map_size))
        return;
    // Map y grows upwards and picture rows downwards, hence the flip. With scale 4, p.h 100 and y
    // 10, block row 10 / 4 = 2 lands on picture row 99 - 2 = 97.
    int px = trunc_int(x) / scale + dx, py = p.h - 1 - (trunc_int(y) / scale + dy);
    if (px < 0 || py < 0 || px >= p.w || py >= p.h)
        return;
    unsigned char* at = &p.rgb[(static_cast<std::size_t>(py) * p.w + px) * 3];
    at[0] = colour[0];
    at[1] = colour[1];
    at[2] = colour[2];
}

void dot(picture& p, int scale, double x, double y, int r, const unsigned char* colour)
{
    // For whole numbers this limit equals a radius of r + 0.5. With r = 2 it is 6: offset (1, 2)
    // gives 5 and is painted, (2, 2) gives 8 and is not.
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r + r)
                put(p, scale, x, y, dx, dy, colour);
}

// A one-pixel ring of radius r pixels: every pixel whose centre lies within half a pixel of it.
void ring(picture& p, int scale, double x, double y, int r, const unsigned char* colour)
{
    for (int dy = -r - 1; dy <= r + 1; ++dy)
        for (int dx = -r - 1; dx <= r + 1; ++dx) {
            // Comparing four times the square avoids halves and roots: r = 3 keeps d2 from 7 to
            // 12, as 25 <= 4 * d2 <= 49.
            int d2 = dx * dx + dy * dy;
            if (4 * d2 >= (2 * r - 1) * (2 * r - 1) && 4 * d2 <= (2 * r + 1) * (2 * r + 1))
                put(p, scale, x, y, dx, dy, colour);
        }
}

std::string default_png_name(const std::string& map)
{
    std::size_t slash = map.find_last_of('/');
    std::size_t dot_at = map.find_last_of('.');
    // A dot counts only after the last slash: map/0.map becomes map/0.png, while maps.v2/zero
    // becomes maps.v2/zero.png.
    if (dot_at != std::string::npos && (slash == std::string::npos || dot_at > slash))
        return map.substr(0, dot_at) + ".png";
    return map + ".png";
}

} // namespace

int preview_command(const char* path, const char* png, int scale)
{
    note_input(path);
    const std::string name = png ? png : default_png_name(path);
    const std::string refusal = refuse_outputs({name});
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-map: %s\n", refusal.c_str());
        return 1;
    }
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_cells]);
    map_read r = read_map_as_game(path, grid.get());
    if (!r.opened) {
        std::fprintf(stderr, "vantor-map: cannot read %s: %s\n", path, map_read_problem(r).c_str());
        return 1;
    }
    if (r.bytes_read < map_file_bytes)
        std::fprintf(stderr, "vantor-map: %s is short (%zu of %s bytes); drawn as the game would load it\n", path,
                     r.bytes_read, digits_grouped(static_cast<long long>(map_file_bytes)).c_str());
    picture p;
    // Rounded up so that a partial last block still gets a pixel: 10 cells at scale 4 would make
    // 13 / 4 = 3 blocks. scale must be at least 1, as it divides here and below.
    p.w = p.h = (map_size + scale - 1) / scale;
    p.rgb.assign(static_cast<std::size_t>(p.w) * p.h * 3, 0);
    // Count rock per block, one row of blocks at a time.
    std::vector<int> rock(p.w);
    for (int by = 0; by < p.h; ++by) {
        std::fill(rock.begin(), rock.end(), 0);
        int y1 = std::min(map_size, (by + 1) * scale);
        for (int y = by * scale; y < y1; ++y) {
            const unsigned char* row = grid.get() + static_cast<std::size_t>(y) * map_size;
            for (int x = 0; x < map_size; ++x)
                rock[x / scale] += row[x] == 1;
        }
        unsigned char* out = &p.rgb[static_cast<std::size_t>(p.h - 1 - by) * p.w * 3];
        for (int bx = 0; bx < p.w; ++bx) {
            // Blocks at the far edges may be cut short, so the majority is taken of the cells they
            // really have.
            int cells = (std::min(map_size, (bx + 1) * scale) - bx * scale) * (y1 - by * scale);
            // A tie stays black: 8 rock cells of 16 compare as 16 > 16.
            unsigned char v = 2 * rock[bx] > cells ? 255 : 0;
            out[3 * bx] = out[3 * bx + 1] = out[3 * bx + 2] = v;
        }
    }
    static const unsigned char red[3] = {255, 0, 0}, yellow[3] = {255, 255, 0}, blue[3] = {0, 0, 255};
    // At least 3 pixels, so that a large scale does not shrink the ring to nothing.
    const int ring_r = std::max(3, base_ring / scale);
    for (int i = 0; i < fixed_bases; ++i) {
        ring(p, scale, base_places[i].x, base_places[i].y, ring_r, yellow);
        if (i == 0)
            ring(p, scale, base_places[i].x, base_places[i].y, ring_r + 2, yellow);
    }
    for (int i = 1; i <= max_map_vantors; ++i)
        if (vantors[i].active == 1)
            dot(p, scale, vantors[i].x, vantors[i].y, 2, red);
    dot(p, scale, start_x, start_y, 2, blue);
    std::string error;
    if (!write_png(name.c_str(), p.w, p.h, p.rgb.data(), 3 * p.w, true, error)) {
        std::fprintf(stderr, "vantor-map: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %d x %d pixels, %d cells each\n", name.c_str(), p.w, p.h, scale);
    return 0;
}
