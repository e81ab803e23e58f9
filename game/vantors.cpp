// Vantor rules: waking, drawing, turning and firing.
#include "game/vantors.h"


#include "game/aim.h"
#include "game/bullets.h"
#include "game/draw_parts.h"
#include "game/random.h"
#include "game/state.h"
#include "raster/frame.h"
#include "world/tables.h"

// Sets the awake flags from the ship's position, and draws, turns and fires one vantor at a time.
// draw_vantor and steer_vantor don't consult the flags themselves.
int vantor_awake[vantor_awake_slots];

void wake_vantors()
{
    double sx = ships[1].x, sy = ships[1].y;
    // Signed offsets, no absolute value: anything left of or below the ship wakes.
    for (int i = 0; i < vantor_awake_slots; ++i) {
        // With the ship at (510, 510), a vantor at (1200, 900) gives 1080 and sleeps; one at
        // (1800, 100) gives 880 and wakes.
        double s = ((vantors[i].x - sx) + vantors[i].y) - sy;
        vantor_awake[i] = s < 1000 ? 1 : 0;
    }
}

void draw_vantor(int i)
{
    const vantor_entity& v = vantors[i];
    double sx = static_cast<double>(v.x) - map_sx;
    double sy = static_cast<double>(v.y) - map_sy;
    if (!in_view(sx, sy))
        return;
    draw_circle(sx, sy, 8.0, 255, 0, 0);
    draw_barrel(sx, sy, v.angle, 255, 0, 0);
    draw_health_bar(v.x, v.y, v.hp, v.hp_max, 10, 20, 0, 255, 0);
}

void steer_vantor(int i)
{
    vantor_entity& v = vantors[i];
    if (ships[1].active != 1 || v.active != 1)
        return;
    turn_barrel(v.angle, aim_angle(v.x, v.y));
    if (!barrel_aimed(v.angle, aim_angle(v.x, v.y)))
        return;
    int m = frame_mod(60);
    // Drawn only once aimed, so moving this line changes the random sequence. As r stays below 30,
    // frames 30 to 59 of each cycle never fire.
    int r = next_random() % 30;
    if (m == r)
        vantor_fire(i);
}
