// Aim angle and barrel turning for vantors and bases.
#include "game/aim.h"

#include "math/trig.h"
#include "world/tables.h"

#include <cmath>

float aim_angle(float x, float y)
{
    return static_cast<float>(360.0 - bearing_to(ships[1].x, ships[1].y, x, y));
}

void turn_barrel(float& angle, float t)
{
    // The gap has no sign: a barrel just clockwise of the aim turns the long
    // way round, so it always arrives from the counter-clockwise side.
    if (angle_gap(angle, t) > 5) {
        angle = static_cast<float>(static_cast<double>(angle) - 5);
        if (angle < 1)
            angle = 360;
    } else if (angle_gap(angle, t) < 5) {
        angle = static_cast<float>(static_cast<double>(angle) + 5);
        if (angle > 359)
            angle = 0;
    }
}

bool barrel_aimed(float angle, float t) { return std::fabs(static_cast<double>(angle_gap(angle, t))) < 15.0; }
