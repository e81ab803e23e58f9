// The ship rules. The ship never reads the map: it flies through rock and off
// the edges. Sums are formed in double and stored back as floats.
#include "game/ship.h"


#include "game/bullets.h"
#include "game/draw_parts.h"
#include "game/sound.h"
#include "game/state.h"
#include "math/convert.h"
#include "math/trig.h"
#include "game/keys.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "world/tables.h"

// Turns the keys into thrust, heading and shots for ship 1, slows and pulls down its velocity, and
// moves the camera after it. In frame_step these run before the ship pass, which draws each active
// ship and then moves it, so a key changes the velocity at once but the drawn position one frame
// later. fire_stamp carries the reload between frames, 0 meaning ready.
int fire_stamp;

constexpr double thrust = 0.12;
constexpr float turn_step = 5.0f;
constexpr float drag = 0.03f;
constexpr float drag_floor = 0.1f;
constexpr float gravity = 0.045f;
constexpr float fall_limit = -0.5f;

void control_ship()
{
    ship_entity& s = ships[1];
    if (key_down(VK_Z))
        thrust_ship(1);
    if (key_down(VK_OEM_COMMA)) {
        s.angle = static_cast<float>(static_cast<double>(s.angle) + turn_step);
        if (s.angle >= 360)
            s.angle = 0;
    }
    if (key_down(VK_OEM_PERIOD)) {
        s.angle = static_cast<float>(static_cast<double>(s.angle) - turn_step);
        // 5 less 5 gives 0, stored as 360, while the comma key stores 360 as 0.
        if (s.angle <= 0)
            s.angle = 360;
    }
    // Frames since the shot: the difference taken modulo 2^32, which is the
    // exact one until frame_count wraps and stays the true count across it.
    int since = static_cast<int>(static_cast<unsigned>(frame_count) - static_cast<unsigned>(fire_stamp));
    // After a shot at frame count 100 the stamp clears at 121, and a held key fires again in that
    // same frame.
    if (since > 20 || since < -20)
        fire_stamp = 0;
    if (key_down(VK_X) && fire_stamp == 0) {
        fire_stamp = frame_count;
        ship_fire(1);
    }
}

void ship_physics()
{
    ship_entity& s = ships[1];
    // Drag stops inside 0.1 either way; as its step is 0.03 it cannot reverse the drift: 0.11
    // becomes 0.08 and stays there.
    if (s.vx > drag_floor)
        s.vx = static_cast<float>(static_cast<double>(s.vx) - drag);
    if (s.vx < -drag_floor)
        s.vx = static_cast<float>(static_cast<double>(s.vx) + drag);
    if (s.vy > fall_limit)
        s.vy = static_cast<float>(static_cast<double>(s.vy) - gravity);
}

void follow_camera()
{
    double x = ships[1].x, y = ships[1].y;
    // With map_sx at 1000 the ship moves freely from x 1200 to 1440; beyond that the camera
    // follows by 2 a frame, however fast the ship is.
    if (map_sx + 440 < x)
        map_sx += 2;
    if (map_sx + 200 > x)
        map_sx -= 2;
    if (map_sy + 280 < y)
        map_sy += 2;
    if (map_sy + 200 > y)
        map_sy -= 2;
}

void thrust_ship(int i)
{
    ship_entity& s = ships[i];
    if (s.active == 0)
        return;
    int a = trunc_int(s.angle);
    // Angle 0 pushes down the map, lowering vy by 0.12, and 180 pushes up against gravity.
    s.vx = static_cast<float>(s.vx + static_cast<double>(sin_deg(a)) * thrust);
    s.vy = static_cast<float>(s.vy + static_cast<double>(cos_deg(a)) * -thrust);
    cue_sound(cue_thrust, s.x, s.y);
}

void move_ship(int i)
{
    ship_entity& s = ships[i];
    if (s.active == 0)
        return;
    s.x = static_cast<float>(static_cast<double>(s.x) + s.vx);
    s.y = static_cast<float>(static_cast<double>(s.y) + s.vy);
}

void draw_ship(int i)
{
    const ship_entity& s = ships[i];
    double sx = static_cast<double>(s.x) - map_sx;
    double sy = static_cast<double>(s.y) - map_sy;
    if (in_view(sx, sy)) {
        draw_circle(sx, sy, 8.0, 0, 0, 255);
        draw_barrel(sx, sy, s.angle, 0, 0, 255);
    }
    // Drawn without the view test, so the bar can show while the ship's centre is outside. Scale
    // 20 is twice the half width, so full hp fills it.
    draw_health_bar(s.x, s.y, s.hp, s.hp_max, 10, 20, 0, 255, 0);
}
