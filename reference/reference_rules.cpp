// Reference bullet update and map view: every pair tested in every call, one
// bounds-checked pixel per cell.
#include "reference/reference_rules.h"

#include "game/state.h"
#include "math/convert.h"
#include "raster/frame.h"
#include "world/map.h"
#include "world/tables.h"

#include <cmath>

// Bullet i against target t: the flag, both active words, then the diamond.
template <typename T> static void test_pair(bullet_entity& b, bool flagged, T& t)
{
    // A hit clears b.active, so the same bullet cannot damage a second target later in the sweeps.
    if (!flagged || b.active != 1 || t.active != 1)
        return;
    float dx = static_cast<float>(std::fabs(static_cast<double>(b.x) - t.x));
    float dy = static_cast<float>(std::fabs(static_cast<double>(b.y) - t.y));
    // The limit is exclusive: offsets 3 and 4.5 sum to 7.5 and hit, 4 and 4 sum to 8 and miss.
    if (static_cast<double>(dx) + dy < 8.0) {
        b.active = 0;
        t.hp = static_cast<float>(static_cast<double>(t.hp) - b.damage);
        if (t.hp <= 0.0f)
            t.active = 0;
    }
}

void reference_update_bullet(int n)
{
    bullet_entity& b = bullets[n];
    if (b.active == 0)
        return;
    // The pixel shows the position before this call's move; with both flags set, red overwrites
    // green.
    int col = trunc_int(static_cast<double>(b.x) - map_sx);
    int row = trunc_int(static_cast<double>(b.y) - map_sy);
    if (b.from_player != 0)
        plot_pixel(col, row, 0, 255, 0);
    if (b.owner != 0)
        plot_pixel(col, row, 255, 0, 0);
    b.x = static_cast<float>(static_cast<double>(b.x) + b.vx);
    b.y = static_cast<float>(static_cast<double>(b.y) + b.vy);
    // NaN fails every ordered comparison, so it needs its own tests before the position becomes a
    // map index. Leaving here keeps the bullet active and skips the sweeps for all bullets, not
    // just this one.
    if (b.x < 0.0f || b.y < 0.0f || b.x > 9999.0f || b.y > 9999.0f || std::isnan(b.x) || std::isnan(b.y))
        return;
    // A bullet stopped by a cell of 1 can no longer hit, yet the sweeps still run for the others.
    if (map_data[trunc_int(b.x) + static_cast<std::size_t>(trunc_int(b.y)) * 10000] == 1)
        b.active = 0;
    for (int i = 1; i <= bullet_count; ++i)
        for (int j = 1; j <= vantor_count; ++j)
            test_pair(bullets[i], bullets[i].from_player != 0, vantors[j]);
    for (int i = 1; i <= bullet_count; ++i)
        for (int j = 1; j <= base_count; ++j)
            test_pair(bullets[i], bullets[i].from_player != 0, bases[j]);
    // Ships are counted from index 0, unlike the vantors and bases above.
    for (int i = 1; i <= bullet_count; ++i)
        for (int j = 0; j <= ship_count; ++j)
            test_pair(bullets[i], bullets[i].owner != 0, ships[j]);
}

void reference_bullet_pass()
{
    // The active word is read afresh on each turn, because the sweeps of an earlier bullet's call
    // may already have spent a later one.
    for (int i = 1; i <= bullet_count; ++i)
        if (bullets[i].active == 1)
            reference_update_bullet(i);
}

void reference_map_view()
{
    for (int i = 0; i < screen_h; ++i)
        for (int j = 0; j < screen_w; ++j) {
            unsigned char cell = map_data[(j + map_sx) + static_cast<std::size_t>(i + map_sy) * 10000];
            if (cell == 1)
                plot_pixel(j, i, 255, 255, 255);
            else if (cell == 0)
                plot_pixel(j, i, 0, 0, 0);
        }
}
