// The icon's scene and its scaling: rock with a round chamber and a passage
// carved at the ship's start, the camera on the ship, the map view and the
// ship drawn as in play, then the crop scaled by area averaging.
#include "tools/icon/icon.h"

#include "game/frame_step.h"
#include "game/ship.h"
#include "game/start.h"
#include "game/state.h"
#include "math/trig.h"
#include "raster/frame.h"
#include "tools/common/png_file.h"
#include "world/map.h"
#include "world/tables.h"

#include <algorithm>
#include <cmath>

// Opens the cells within radius r of (cx, cy).
static void carve_disc(int cx, int cy, int r)
{
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                map_data[x + y * map_size] = 0;
}

std::vector<unsigned char> draw_icon_crop()
{
    if (allocate_run_buffers())
        return {};
    build_trig_tables();
    reset_tables();
    reset_run_clocks();
    place_player_ship();
    ship_entity& ship = ships[1];
    ship.angle = 150.0f; // the nose up and a little to the right
    const int cx = static_cast<int>(ship.x), cy = static_cast<int>(ship.y);

    // A chamber around the ship and a passage leaving it to the upper left.
    carve_disc(cx, cy + 1, 12);
    for (int step = 0; step <= 14; ++step)
        carve_disc(cx - 6 - step, cy + 6 + step / 2, 5);

    map_sx = cx - frame_w / 2;
    map_sy = cy - frame_h / 2;
    draw_map_view();
    draw_ship(1);

    // The crop: the ship's centre in the middle, its health bar (16 rows
    // below the centre) just under the bottom row.
    const int left = cx - map_sx - icon_crop / 2;
    const int top = cy - map_sy + icon_crop / 2 + 1;
    std::vector<unsigned char> crop(static_cast<std::size_t>(icon_crop) * icon_crop * 3);
    for (int row = 0; row < icon_crop; ++row)
        for (int col = 0; col < icon_crop * 3; ++col)
            crop[static_cast<std::size_t>(row * icon_crop * 3 + col)] =
                frame_buffer[static_cast<std::size_t>((top - row) * frame_w * 3 + left * 3 + col)];
    free_run_buffers();
    return crop;
}

// How much of input cell i (of n) the output cell o (of m) covers, in input cells.
static double overlap(int i, int o, int n, int m)
{
    const double lo = static_cast<double>(o) * n / m, hi = static_cast<double>(o + 1) * n / m;
    return std::fmax(0.0, std::fmin(hi, i + 1.0) - std::fmax(lo, static_cast<double>(i)));
}

std::vector<unsigned char> scale_picture(const std::vector<unsigned char>& rgb, int w, int h, int out_w, int out_h)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(out_w) * out_h * 3);
    const double area = (static_cast<double>(w) / out_w) * (static_cast<double>(h) / out_h);
    for (int oy = 0; oy < out_h; ++oy) {
        const int y0 = oy * h / out_h, y1 = std::min(h - 1, ((oy + 1) * h - 1) / out_h);
        for (int ox = 0; ox < out_w; ++ox) {
            const int x0 = ox * w / out_w, x1 = std::min(w - 1, ((ox + 1) * w - 1) / out_w);
            double sum[3] = {0, 0, 0};
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double weight = overlap(x, ox, w, out_w) * overlap(y, oy, h, out_h);
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weight * rgb[static_cast<std::size_t>((y * w + x) * 3 + c)];
                }
            for (int c = 0; c < 3; ++c)
                out[static_cast<std::size_t>((oy * out_w + ox) * 3 + c)] =
                    static_cast<unsigned char>(std::lround(std::fmin(255.0, sum[c] / area)));
        }
    }
    return out;
}

std::vector<unsigned char> icon_rgba(const std::vector<unsigned char>& crop, int size)
{
    // The colours weighted by cover (the rock's none) and the cover itself,
    // scaled alike; each colour is its weighted mean over what is covered.
    const std::size_t pixels = crop.size() / 3;
    std::vector<unsigned char> weighted(crop), cover(crop.size());
    for (std::size_t i = 0; i < pixels; ++i) {
        const bool rock = crop[i * 3] == rock_colour[0] && crop[i * 3 + 1] == rock_colour[1] &&
                          crop[i * 3 + 2] == rock_colour[2];
        for (int c = 0; c < 3; ++c) {
            weighted[i * 3 + c] = rock ? 0 : crop[i * 3 + c];
            cover[i * 3 + c] = rock ? 0 : 255;
        }
    }
    const std::vector<unsigned char> colour = scale_picture(weighted, icon_crop, icon_crop, size, size);
    const std::vector<unsigned char> alpha = scale_picture(cover, icon_crop, icon_crop, size, size);
    std::vector<unsigned char> out(static_cast<std::size_t>(size) * size * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size; ++i) {
        const int a = alpha[i * 3];
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = static_cast<unsigned char>(
                a == 0 ? 0 : std::min(255L, std::lround(colour[i * 3 + c] * 255.0 / a)));
        out[i * 4 + 3] = static_cast<unsigned char>(a);
    }
    return out;
}

bool write_icon(const char* path, int size, bool alpha, std::string& error)
{
    const std::vector<unsigned char> crop = draw_icon_crop();
    if (crop.empty()) {
        error = "cannot have the run's buffers";
        return false;
    }
    if (alpha)
        return write_png_rgba(path, size, size, icon_rgba(crop, size).data(), true, error);
    const std::vector<unsigned char> icon = scale_picture(crop, icon_crop, icon_crop, size, size);
    return write_png(path, size, size, icon.data(), size * 3, true, error);
}
