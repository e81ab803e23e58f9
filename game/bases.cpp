// Base rules: drawing, turning, firing and the repair or drain of the ship.
#include "game/bases.h"


#include "game/aim.h"
#include "game/bullets.h"
#include "game/draw_parts.h"
#include "game/random.h"
#include "game/sound.h"
#include "game/state.h"
#include "math/convert.h"
#include "raster/frame.h"
#include "world/tables.h"

void draw_base(int i)
{
    const base_entity& b = bases[i];
    // The circles and barrel take view coordinates, the base's place less the map's scroll, while
    // the health bar below is given map coordinates.
    double sx = static_cast<double>(b.x) - map_sx;
    double sy = static_cast<double>(b.y) - map_sy;
    if (in_view(sx, sy)) {
        draw_circle(sx, sy, 8.0, 255, 255, 0);
        draw_circle(sx, sy, 80.0, 255, 255, 0);
        draw_barrel(sx, sy, b.angle, 0, 0, 255);
    }
    draw_health_bar(b.x, b.y, b.hp, b.hp_max, 30, 60, 0, 255, 255);
}

// True when ship 1 lies within 40 of base b, from the truncated differences.
static bool ship_in_range(const base_entity& b)
{
    // Truncation comes before squaring: a gap of 39.9 along one axis counts as 39 (1521, in
    // range), one of 40 as 1600, out of range.
    long long dx = trunc_int(static_cast<double>(ships[1].x) - b.x);
    long long dy = trunc_int(static_cast<double>(ships[1].y) - b.y);
    // Each square is below 2^62, so the sum fits unsigned 64 bits exactly.
    unsigned long long d2 = static_cast<unsigned long long>(dx * dx) + static_cast<unsigned long long>(dy * dy);
    return d2 < 1600;
}

void steer_base(int i)
{
    base_entity& b = bases[i];
    if (ships[1].active == 1 && b.active == 1) {
        turn_barrel(b.angle, aim_angle(b.x, b.y));
        // Base 1 turns but never fires. The aim is tested on the angle just turned.
        if (i != 1 && barrel_aimed(b.angle, aim_angle(b.x, b.y))) {
            int m = frame_mod(25);
            int r = next_random() % 15;
            // r stays below 15, so a frame remainder of 15 or more never fires.
            if (m == r)
                base_fire(i);
        }
    }
    // No active flag is tested from here on.
    if (!ship_in_range(b))
        return;
    ship_entity& s = ships[1];
    bool effect_frame = frame_mod(20) == 1;
    if (i == 1) {
        const float before = s.hp;
        if (effect_frame)
            s.hp = static_cast<float>(static_cast<double>(s.hp) + 1.0);
        if (s.hp > s.hp_max)
            s.hp = s.hp_max;
        // Compared after the cap, so a ship already at hp_max, raised by 1 and cut back, makes no
        // sound.
        if (s.hp > before)
            cue_sound(cue_repair, s.x, s.y);
    } else if (i >= 2) {
        if (effect_frame)
            s.hp = static_cast<float>(static_cast<double>(s.hp) - 1.0);
        // From 0.5 the drain gives -0.5, stored as 0.
        if (s.hp < 0)
            s.hp = 0;
    }
}
