// Scene building: a fresh game on the generated map, then vantors, bases and
// bullets placed by hand at fixed, repeatable positions.
#include "bench/scenes.h"

#include "game/start.h"
#include "game/state.h"
#include "math/trig.h"
#include "game/load_map.h"
#include "world/map.h"

#include <cstring>

static scene capture()
{
    scene s;
    save_run(s.run);
    s.awake = 0;
    for (int i = 1; i < 100; ++i)
        if (vantors[i].active == 1 &&
            ((static_cast<double>(vantors[i].x) - ships[1].x) + vantors[i].y) - ships[1].y < 1000)
            ++s.awake;
    s.flying = 0;
    for (const bullet_entity& b : bullets)
        s.flying += b.active == 1;
    return s;
}

void restore_scene(const scene& s) { restore_run(s.run); }

// A fresh game as F2 starts it, the camera centred on the ship.
static void fresh_game()
{
    begin_game();
    map_sx = 510 - 320;
    map_sy = 510 - 240;
}

static void place_vantor(int i, float x, float y)
{
    vantor_entity& v = vantors[i];
    v.active = 1;
    v.x = x;
    v.y = y;
    v.angle = static_cast<float>((i * 45) % 360);
    v.hp = v.hp_max = 10.0f;
}

// A bullet of the player's (owner 0) or of vantor `owner`, d cells out along
// heading a from (x, y), moving as a spawn would have set it moving.
static void place_bullet(int slot, float x, float y, int a, float d, int owner)
{
    bullet_entity& b = bullets[slot];
    double sx = sin_deg(a) * 0.52, sy = cos_deg(a) * -0.52;
    b.active = 1;
    b.angle = static_cast<float>(a);
    b.vx = static_cast<float>(sx);
    b.vy = static_cast<float>(sy);
    b.x = static_cast<float>(x + d / 0.52 * sx);
    b.y = static_cast<float>(y + d / 0.52 * sy);
    b.damage = 2.0f;
    b.owner = owner;
    b.from_player = owner == 0 ? 1 : 0;
}

static bool open_cell(float x, float y)
{
    int cx = static_cast<int>(x), cy = static_cast<int>(y);
    return cx >= 0 && cy >= 0 && cx < map_size && cy < map_size &&
           map_data[cx + static_cast<std::size_t>(cy) * map_size] == 0;
}

scene typical_scene()
{
    fresh_game();
    // 20 vantors on a ring 150 to 300 cells around the ship, most of them on
    // screen; the map's other vantors stay where the map put them.
    for (int i = 1; i <= 20; ++i) {
        float r = 150.0f + static_cast<float>((i * 37) % 150);
        int a = i * 18;
        place_vantor(i, 510.0f + r * sin_deg(a), 510.0f - r * cos_deg(a));
    }
    // 60 shots in flight: the player's fanning out from the ship, the
    // vantors' coming toward it; highest slots first, as spawns take them.
    for (int k = 0; k < 60; ++k) {
        int slot = 999 - k;
        if (k % 2 == 0) {
            place_bullet(slot, 510.0f, 510.0f, k * 12, 10.0f + static_cast<float>((k * 7) % 90), 0);
        } else {
            int v = 1 + k % 20;
            float bx = vantors[v].x, by = vantors[v].y;
            int aim = static_cast<int>(360.0f - bearing_to(510.0f, 510.0f, bx, by));
            place_bullet(slot, bx, by, aim, 8.0f + static_cast<float>((k * 5) % 60), v);
        }
    }
    return capture();
}

scene worst_scene()
{
    fresh_game();
    // 99 vantors on an 11 x 9 grid over the view, every one awake.
    for (int i = 1; i <= 99; ++i)
        place_vantor(i, static_cast<float>(map_sx + 30 + ((i - 1) % 11) * 58),
                     static_cast<float>(map_sy + 30 + ((i - 1) / 11) * 52));
    // Bases 2 to 4 brought onto the screen beside the home base.
    const float base_at[3][2] = {{300, 650}, {720, 660}, {740, 330}};
    for (int i = 2; i <= 4; ++i) {
        bases[i].x = base_at[i - 2][0];
        bases[i].y = base_at[i - 2][1];
    }
    // 999 bullets, alternately the player's and the vantors', on open cells
    // of the view; the positions walk the view with a stride prime to its
    // width so that they spread over all of it.
    int slot = 1;
    for (long k = 0; slot < bullet_slots && k < 3000000; ++k) {
        long cell = (k * 7919) % (640 * 480);
        float x = static_cast<float>(map_sx + cell % 640) + 0.5f;
        float y = static_cast<float>(map_sy + cell / 640) + 0.5f;
        if (!open_cell(x, y))
            continue;
        int owner = slot % 2 == 0 ? 0 : 1 + slot % 99;
        place_bullet(slot, x, y, (slot * 7) % 360, 0.0f, owner);
        ++slot;
    }
    return capture();
}
