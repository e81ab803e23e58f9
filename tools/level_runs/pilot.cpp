// The run finder's pilot. The game is deterministic and its whole rule state
// is one snapshot (game/state.h), so the pilot flies forward with a simple
// controller and, when a try goes wrong, restores the state saved before it
// and tries the next firing place. A shot is fired only when following it
// exactly as the bullet pass will move it (the grid never changes in play)
// shows it reaching a target before rock, and never on a path that meets the
// home base.
#include "tools/level_runs/pilot.h"

#include "common/key_script.h"
#include "game/bases.h"
#include "game/bullets.h"
#include "game/camera.h"
#include "game/keys.h"
#include "game/ship.h"
#include "game/sound.h"
#include "game/state.h"
#include "game/vantors.h"
#include "levels/levels.h"
#include "math/convert.h"
#include "math/trig.h"
#include "platform/script_keys.h"
#include "world/map.h"
#include "world/tables.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

namespace {

constexpr unsigned key_thrust = 1u << 0, key_left = 1u << 1, key_right = 1u << 2, key_fire = 1u << 3;
constexpr int vantor_limit = 99; // vantors 1 to 99 take part
constexpr double shot_reach = 8.0;
constexpr int home_base = 1;
// Cells a step on the way: the camera follows at 2, so a player watching the
// run sees the ship all the way, and the par is one a player can fly.
constexpr double cruise = 2.0;

} // namespace

bool rule_step(unsigned mask)
{
    set_script_key(VK_Z, (mask & key_thrust) != 0);
    set_script_key(VK_OEM_COMMA, (mask & key_left) != 0);
    set_script_key(VK_OEM_PERIOD, (mask & key_right) != 0);
    set_script_key(VK_X, (mask & key_fire) != 0);
    clear_sound_cues();
    clamp_camera();
    control_ship();
    ship_physics();
    follow_camera();
    advance_frame_count();
    count_vantors();
    wake_vantors();
    count_ships();
    count_bases();
    count_bullets();
    for (int i = 1; i <= vantor_count; ++i)
        if (vantors[i].active == 1 && vantor_awake[i] == 1)
            steer_vantor(i);
    bullet_pass();
    for (int i = 0; i <= base_count; ++i)
        if (bases[i].active == 1)
            steer_base(i);
    for (int i = 0; i <= ship_count; ++i)
        if (ships[i].active == 1)
            move_ship(i);
    return vantor_count == 0 && base_count == 1;
}

namespace {

// A target: a vantor (kind 1) or a base (kind 2) by its index; kind 0 none.
struct target_ref {
    int kind = 0, index = 0;
};

// Which targets a shot may meet: in play and not already doomed by shots in flight.
struct live_set {
    bool vantor[vantor_limit + 1];
    bool base[base_slots];
};

bool within_reach(float bx, float by, float tx, float ty)
{
    float dx = static_cast<float>(std::fabs(static_cast<double>(bx) - tx));
    float dy = static_cast<float>(std::fabs(static_cast<double>(by) - ty));
    return static_cast<double>(dx) + dy < shot_reach;
}

bool rock_at(float x, float y) { return map_data[static_cast<std::size_t>(trunc_int(x)) + static_cast<std::size_t>(trunc_int(y)) * map_size] == 1; }

bool inside_map(float x, float y) { return x >= 0.0f && y >= 0.0f && x <= 9999.0f && y <= 9999.0f; }

// The fate of a player's bullet: the first target it meets, and whether its
// path (the whole of it, to rock) ever comes within reach of the home base.
struct shot_fate {
    target_ref hit;
    bool meets_home = false;
};

// Follows a bullet at (x, y) moving (vx, vy) as the bullet pass moves it.
// only, when set, restricts the targets to that one (the home base is
// watched all the same).
shot_fate follow_bullet(float x, float y, float vx, float vy, const live_set& live, const target_ref* only,
                        int step_limit)
{
    shot_fate f;
    const base_entity& home = bases[home_base];
    if (home.active == 1 && within_reach(x, y, home.x, home.y))
        f.meets_home = true;
    for (int n = 1; n <= step_limit; ++n) {
        x = static_cast<float>(static_cast<double>(x) + vx);
        y = static_cast<float>(static_cast<double>(y) + vy);
        if (!inside_map(x, y))
            continue;
        if (rock_at(x, y))
            return f;
        if (home.active == 1 && within_reach(x, y, home.x, home.y))
            f.meets_home = true;
        if (f.hit.kind != 0)
            continue;
        if (only) {
            const float tx = only->kind == 1 ? vantors[only->index].x : bases[only->index].x;
            const float ty = only->kind == 1 ? vantors[only->index].y : bases[only->index].y;
            if (within_reach(x, y, tx, ty))
                f.hit = *only;
            continue;
        }
        for (int i = 1; i <= vantor_limit && f.hit.kind == 0; ++i)
            if (live.vantor[i] && within_reach(x, y, vantors[i].x, vantors[i].y))
                f.hit = target_ref{1, i};
        for (int i = 1; i < base_slots && f.hit.kind == 0; ++i)
            if (live.base[i] && within_reach(x, y, bases[i].x, bases[i].y))
                f.hit = target_ref{2, i};
        if (f.hit.kind == 2 && f.hit.index == home_base)
            f.meets_home = true;
    }
    f.meets_home = true; // a path that never ends in rock is not trusted
    return f;
}

constexpr int bullet_step_limit = 4000;

// A shot of the ship from (x, y) along angle a, spawned as ship_fire spawns it.
shot_fate follow_shot(float x, float y, float a, const live_set& live, const target_ref* only = nullptr)
{
    int k = trunc_int(a);
    double sx = static_cast<double>(sin_deg(k)) * 0.52;
    double sy = static_cast<double>(cos_deg(k)) * -0.52;
    float bx = static_cast<float>(x + 14 * sx), by = static_cast<float>(y + 14 * sy);
    return follow_bullet(bx, by, static_cast<float>(sx), static_cast<float>(sy), live, only, bullet_step_limit);
}

// The targets in play that the shots in flight do not already finish.
live_set live_targets()
{
    live_set live;
    for (int i = 0; i <= vantor_limit; ++i)
        live.vantor[i] = i >= 1 && vantors[i].active == 1;
    for (int i = 0; i < base_slots; ++i)
        live.base[i] = i >= 1 && bases[i].active == 1;
    int pending_v[vantor_limit + 1] = {};
    int pending_b[base_slots] = {};
    live_set all = live;
    for (int n = 1; n < bullet_slots; ++n) {
        const bullet_entity& b = bullets[n];
        if (b.active != 1 || b.from_player == 0)
            continue;
        shot_fate f = follow_bullet(b.x, b.y, b.vx, b.vy, all, nullptr, bullet_step_limit);
        if (f.hit.kind == 1)
            ++pending_v[f.hit.index];
        else if (f.hit.kind == 2)
            ++pending_b[f.hit.index];
    }
    for (int i = 1; i <= vantor_limit; ++i)
        if (live.vantor[i] && vantors[i].hp <= 2.0f * static_cast<float>(pending_v[i]))
            live.vantor[i] = false;
    for (int i = 1; i < base_slots; ++i)
        if (live.base[i] && bases[i].hp <= 2.0f * static_cast<float>(pending_b[i]))
            live.base[i] = false;
    return live;
}

// An enemy shot that, flying on, comes within reach (and a margin) of a ship
// held at (x, y): the earliest such, and the way out of its path.
struct threat {
    bool coming = false;
    int in = 0;      // steps until it is closest
    double nx, ny;   // unit vector from its path toward (x, y)
};

threat threat_to(float x, float y, int horizon, double margin)
{
    threat best;
    for (int n = 1; n < bullet_slots; ++n) {
        const bullet_entity& b = bullets[n];
        if (b.active != 1 || b.owner == 0)
            continue;
        float bx = b.x, by = b.y;
        for (int t = 1; t <= horizon; ++t) {
            bx = static_cast<float>(static_cast<double>(bx) + b.vx);
            by = static_cast<float>(static_cast<double>(by) + b.vy);
            if (inside_map(bx, by) && rock_at(bx, by))
                break;
            double dx = x - bx, dy = y - by;
            if (std::fabs(dx) + std::fabs(dy) < shot_reach + margin) {
                if (!best.coming || t < best.in) {
                    double sp = std::sqrt(static_cast<double>(b.vx) * b.vx + static_cast<double>(b.vy) * b.vy);
                    double ux = b.vx / sp, uy = b.vy / sp;
                    double along = dx * ux + dy * uy;
                    double px = dx - along * ux, py = dy - along * uy;
                    double pl = std::sqrt(px * px + py * py);
                    if (pl < 0.5) {
                        px = -uy;
                        py = ux;
                        pl = 1;
                    }
                    best.coming = true;
                    best.in = t;
                    best.nx = px / pl;
                    best.ny = py / pl;
                }
                break;
            }
        }
    }
    return best;
}

bool is_live(const live_set& live, target_ref t) { return t.kind == 1 ? live.vantor[t.index] : live.base[t.index]; }

float target_x(target_ref t) { return t.kind == 1 ? vantors[t.index].x : bases[t.index].x; }
float target_y(target_ref t) { return t.kind == 1 ? vantors[t.index].y : bases[t.index].y; }

// The angle after a turn by the keys of mask, as control_ship turns.
float turned(float a, unsigned mask)
{
    if (mask & key_left) {
        a = static_cast<float>(static_cast<double>(a) + 5.0f);
        if (a >= 360)
            a = 0;
    }
    if (mask & key_right) {
        a = static_cast<float>(static_cast<double>(a) - 5.0f);
        if (a <= 0)
            a = 360;
    }
    return a;
}

// Steps from now until the gun fires again when X is held (0: this step).
int gun_ready_in()
{
    int since = static_cast<int>(static_cast<unsigned>(frame_count) - static_cast<unsigned>(fire_stamp));
    if (fire_stamp == 0 || since > 20 || since < -20)
        return 0;
    return 21 - since;
}

double heading_of(double ax, double ay)
{
    double a = std::atan2(ax, -ay) * 180.0 / 3.14159265358979323846;
    return a < 0 ? a + 360 : a;
}

// The signed turn from a to b in degrees, in (-180, 180].
double turn_between(double a, double b)
{
    double d = std::fmod(b - a, 360.0);
    if (d <= -180)
        d += 360;
    if (d > 180)
        d -= 360;
    return d;
}

// Where the pilot is flying and how.
struct flight {
    float x, y;   // the place to hold
    double speed; // the cruising speed on the way
};

// The keys of one step toward the flight's place: a velocity wanted (toward
// the place, slowing down on the way in), the acceleration that gives it
// with gravity and drag allowed for, a turn toward that acceleration's
// direction (toward straight up when hardly any is wanted) once it lies more
// than 10 degrees off, thrust when the heading points near enough along it.
// Thrust held in the last step (last, its keys) goes on until the heading
// points less near: the keys change less often, and the run has fewer lines.
unsigned steer(const flight& f, unsigned last)
{
    const ship_entity& s = ships[1];
    double ex = f.x - s.x, ey = f.y - s.y;
    double dist = std::sqrt(ex * ex + ey * ey);
    double want = std::min(f.speed, std::sqrt(2 * 0.045 * std::max(0.0, dist - 1.0)));
    double wx = dist > 1e-6 ? ex / dist * want : 0, wy = dist > 1e-6 ? ey / dist * want : 0;
    double ax = (wx - s.vx) * 0.2, ay = (wy - s.vy) * 0.2;
    if (std::fabs(s.vx) > 0.1)
        ax += s.vx > 0 ? 0.03 : -0.03;
    if (s.vy > -0.5)
        ay += 0.045;
    double wanted = heading_of(ax, ay);
    double mag = std::sqrt(ax * ax + ay * ay);

    unsigned best = 0;
    double best_cost = 1e18;
    const unsigned turns[3] = {0, key_left, key_right};
    for (unsigned t : turns) {
        float a = turned(s.angle, t);
        double cost = std::fabs(turn_between(a, mag < 0.02 ? 180.0 : wanted));
        if (t == 0 && cost < 10)
            cost = -1;
        if (cost < best_cost - 1e-9) {
            best_cost = cost;
            best = t;
        }
    }
    int k = trunc_int(s.angle);
    double along = ax * sin_deg(k) + ay * -cos_deg(k);
    if (along >= ((last & key_thrust) ? 0.03 : 0.07))
        best |= key_thrust;
    return best;
}

// The ship's own motion, copied from the rules of a step (the keys, drag and
// gravity, the move), to try a few steps ahead without the game.
struct ship_motion {
    float x, y, vx, vy, angle;
};

ship_motion ship_now()
{
    const ship_entity& s = ships[1];
    return ship_motion{s.x, s.y, s.vx, s.vy, s.angle};
}

void move_as_step(ship_motion& m, unsigned mask)
{
    if (mask & key_thrust) {
        int a = trunc_int(m.angle);
        m.vx = static_cast<float>(m.vx + static_cast<double>(sin_deg(a)) * 0.12);
        m.vy = static_cast<float>(m.vy + static_cast<double>(cos_deg(a)) * -0.12);
    }
    m.angle = turned(m.angle, mask);
    if (m.vx > 0.1f)
        m.vx = static_cast<float>(static_cast<double>(m.vx) - 0.03f);
    if (m.vx < -0.1f)
        m.vx = static_cast<float>(static_cast<double>(m.vx) + 0.03f);
    if (m.vy > -0.5f)
        m.vy = static_cast<float>(static_cast<double>(m.vy) - 0.045f);
    m.x = static_cast<float>(static_cast<double>(m.x) + m.vx);
    m.y = static_cast<float>(static_cast<double>(m.y) + m.vy);
}

// The turn key that brings angle a toward heading h (none when there).
unsigned turn_toward(float a, int h)
{
    double d = turn_between(a, h);
    if (std::fabs(d) < 0.01)
        return 0;
    return d > 0 ? key_left : key_right;
}

// A way to the next shot at t along heading h: the ship turns toward h from
// now on, thrusting in its first k steps, and the shot leaves at the first
// step, once the gun is ready, at which it points along h from a place the
// shot reaches t from. The keys of this step for the earliest such way, or
// false when none of them gets a shot at t within the horizon.
bool aim_step(target_ref t, int h, unsigned& mask)
{
    const int ready = gun_ready_in();
    live_set none{};
    int best_at = 1 << 30;
    for (int k = 0; k <= 12; ++k) {
        ship_motion m = ship_now();
        for (int j = 0; j < 40 && j < best_at; ++j) {
            unsigned keys = turn_toward(m.angle, h) | (j < k ? key_thrust : 0u);
            float after = turned(m.angle, keys);
            if (j >= ready && std::fabs(turn_between(after, h)) < 0.01) {
                shot_fate f = follow_shot(m.x, m.y, after, none, &t);
                if (f.hit.kind != 0 && !f.meets_home) {
                    if (j < best_at) {
                        best_at = j;
                        mask = turn_toward(ships[1].angle, h) | (k > 0 ? key_thrust : 0u);
                    }
                    break;
                }
            }
            move_as_step(m, keys);
        }
    }
    return best_at < (1 << 30);
}

// A firing place for a target: hold (x, y) with the angle heading.
struct firing_place {
    float x, y;
    int heading;
    double cost;
};

bool near_enemy_base(float x, float y, double within)
{
    for (int i = 2; i < base_slots; ++i)
        if (bases[i].active == 1) {
            double dx = x - bases[i].x, dy = y - bases[i].y;
            if (dx * dx + dy * dy < within * within)
                return true;
        }
    return false;
}

// The places, 20 to 150 cells from target t (a base: 64 to 150), from which
// a shot along a whole multiple of 5 degrees reaches it, and does from at
// least three of the four places 3 cells beside; one a heading, best first:
// near the ship, about 60 cells off (80 from a base), pointing near straight
// up (where the ship can hover while it fires), never within 48 cells of an
// enemy base (its drain reaches 40).
std::vector<firing_place> firing_places(target_ref t, int keep)
{
    std::vector<firing_place> found;
    const float tx = target_x(t), ty = target_y(t);
    const ship_entity& s = ships[1];
    live_set none{};
    for (int h = 0; h < 360; h += 5) {
        double ux = sin_deg(h), uy = -cos_deg(h);
        firing_place best{0, 0, h, 1e18};
        const int nearest = t.kind == 2 ? 64 : 20;
        for (int d = nearest; d <= 150; d += 4) {
            float px = static_cast<float>(tx - ux * d), py = static_cast<float>(ty - uy * d);
            if (px < 16 || py < 16 || px > 9983 || py > 9983)
                break;
            if (near_enemy_base(px, py, 48))
                continue;
            shot_fate f = follow_shot(px, py, static_cast<float>(h), none, &t);
            if (f.hit.kind == 0 || f.meets_home)
                continue;
            int sure = 0;
            const float off[4][2] = {{3, 0}, {-3, 0}, {0, 3}, {0, -3}};
            for (const auto& o : off) {
                shot_fate g = follow_shot(px + o[0], py + o[1], static_cast<float>(h), none, &t);
                if (g.hit.kind != 0 && !g.meets_home)
                    ++sure;
            }
            if (sure < 3)
                continue;
            double tilt = angle_gap(static_cast<float>(h), 180.0f);
            double tilt_cost = tilt <= 30 ? tilt * 2 : 60 + (tilt - 30) * 8;
            double travel = std::sqrt((px - s.x) * (px - s.x) + (py - s.y) * (py - s.y));
            double cost = travel / 2.0 + std::fabs(d - (t.kind == 2 ? 80 : 60)) * 0.5 + tilt_cost + (4 - sure) * 30;
            if (cost < best.cost)
                best = firing_place{px, py, h, cost};
        }
        if (best.cost < 1e17)
            found.push_back(best);
    }
    std::sort(found.begin(), found.end(), [](const firing_place& a, const firing_place& b) { return a.cost < b.cost; });
    if (static_cast<int>(found.size()) > keep)
        found.resize(keep);
    return found;
}

// The search's own state beside the game's: the keys so far and a budget.
struct search {
    pilot_result result;
    pilot_limits limits;
    bool won = false;
};

// A saved point of the search: the game's state and how many keys led to it.
struct checkpoint {
    run_snapshot state;
    std::size_t keys;
};

void save_point(search& sr, checkpoint& c)
{
    save_run(c.state);
    c.keys = sr.result.keys.size();
}

void back_to(search& sr, const checkpoint& c)
{
    restore_run(c.state);
    sr.result.keys.resize(c.keys);
}

// Runs one step with mask, X added when the gun is ready and a shot along
// the step's heading meets a live target on a path clear of the home base.
void fly_step(search& sr, unsigned mask)
{
    if (gun_ready_in() == 0) {
        const ship_entity& s = ships[1];
        live_set live = live_targets();
        live.base[home_base] = false;
        shot_fate f = follow_shot(s.x, s.y, turned(s.angle, mask), live);
        if (f.hit.kind != 0 && !f.meets_home)
            mask |= key_fire;
    }
    bool win = rule_step(mask);
    sr.result.keys.push_back(mask);
    ++sr.result.steps_tried;
    if (win)
        sr.won = true;
}

// The keys of the last step run (none before the first).
unsigned last_keys(const search& sr) { return sr.result.keys.empty() ? 0u : sr.result.keys.back(); }

enum class outcome { done, won, failed };

bool out_of_budget(const search& sr)
{
    return sr.result.steps_tried >= sr.limits.step_budget ||
           static_cast<long long>(sr.result.keys.size()) >= sr.limits.max_par;
}

// Flies to the home base and stays until the ship is whole again.
outcome repair(search& sr)
{
    flight f{static_cast<float>(bases[home_base].x + 6), static_cast<float>(bases[home_base].y + 14), cruise};
    const double far = std::hypot(ships[1].x - f.x, ships[1].y - f.y);
    for (int n = 0; n < far / 2 + 1500; ++n) {
        const ship_entity& s = ships[1];
        if (s.active != 1) {
            ++sr.result.deaths;
            return outcome::failed;
        }
        if (out_of_budget(sr))
            return outcome::failed;
        if (s.hp >= s.hp_max)
            return outcome::done;
        fly_step(sr, steer(f, last_keys(sr)));
        if (sr.won)
            return outcome::won;
    }
    ++sr.result.timeouts;
    return outcome::failed;
}

// Attacks target t from place p until the shots in flight finish it: on the
// way, the flight toward the place; there, the way to the next shot when one
// gets it, else the hover over the place; out of the path of an enemy shot
// that would reach the place.
outcome attack(search& sr, target_ref t, const firing_place& p, int step_limit, float hp_floor)
{
    flight f{p.x, p.y, cruise};
    const double far = std::hypot(ships[1].x - p.x, ships[1].y - p.y);
    const float hp_before = t.kind == 1 ? vantors[t.index].hp : bases[t.index].hp;
    for (int n = 0; n < far / 2 + step_limit; ++n) {
        const ship_entity& s = ships[1];
        if (s.active != 1) {
            ++sr.result.deaths;
            return outcome::failed;
        }
        if (s.hp <= hp_floor) {
            // A strong target is worn down over several visits, home between them.
            const float hp_now = t.kind == 1 ? vantors[t.index].hp : bases[t.index].hp;
            if (hp_before - hp_now >= 8.0f)
                return outcome::done;
            ++sr.result.worn;
            return outcome::failed;
        }
        if (out_of_budget(sr))
            return outcome::failed;
        live_set live = live_targets();
        if (!is_live(live, t))
            return outcome::done;
        double dx = s.x - p.x, dy = s.y - p.y;
        bool close = dx * dx + dy * dy < 40 * 40;
        f.x = p.x;
        f.y = p.y;
        bool dodging = false;
        if (close) {
            threat th = threat_to(p.x, p.y, 400, 5);
            if (th.coming) {
                const double sides[4] = {16, -16, 28, -28};
                for (double side : sides) {
                    float qx = static_cast<float>(p.x + th.nx * side), qy = static_cast<float>(p.y + th.ny * side);
                    if (!near_enemy_base(qx, qy, 50) && !threat_to(qx, qy, 400, 5).coming) {
                        f.x = qx;
                        f.y = qy;
                        dodging = true;
                        break;
                    }
                }
            }
        }
        unsigned mask = 0;
        bool aimed = close && !dodging && aim_step(t, p.heading, mask);
        if (!aimed)
            mask = steer(f, last_keys(sr));
        fly_step(sr, mask);
        if (sr.won)
            return outcome::won;
    }
    ++sr.result.timeouts;
    return outcome::failed;
}

// The live targets in play, nearest first from (x, y).
std::vector<target_ref> targets_by_distance(float x, float y)
{
    live_set live = live_targets();
    std::vector<std::pair<double, target_ref>> all;
    for (int i = 1; i <= vantor_limit; ++i)
        if (live.vantor[i]) {
            double dx = vantors[i].x - x, dy = vantors[i].y - y;
            all.push_back({std::sqrt(dx * dx + dy * dy), target_ref{1, i}});
        }
    for (int i = 2; i < base_slots; ++i)
        if (live.base[i]) {
            double dx = bases[i].x - x, dy = bases[i].y - y;
            all.push_back({std::sqrt(dx * dx + dy * dy), target_ref{2, i}});
        }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<target_ref> out;
    for (const auto& e : all)
        out.push_back(e.second);
    return out;
}

// Waits for the shots in flight to land: the win shows, or a shot missed.
outcome wait_for_win(search& sr)
{
    flight f{static_cast<float>(bases[home_base].x + 6), static_cast<float>(bases[home_base].y + 14), cruise};
    for (int n = 0; n < 4000 && !out_of_budget(sr); ++n) {
        fly_step(sr, steer(f, last_keys(sr)));
        if (sr.won)
            return outcome::won;
        live_set live = live_targets();
        bool any = false;
        for (int i = 1; i <= vantor_limit; ++i)
            any = any || live.vantor[i];
        for (int i = 2; i < base_slots; ++i)
            any = any || live.base[i];
        if (any)
            return outcome::done;
    }
    return outcome::failed;
}

} // namespace

pilot_result find_level_run(const pilot_limits& limits)
{
    search sr;
    sr.limits = limits;
    checkpoint start;
    save_point(sr, start);

    // A depth-first search: each node a saved state with the moves still to
    // try from it (repair at home, or attack one of the nearest targets from
    // one of its places); a move that fails is taken back and the next one
    // tried, and a node with none left is left for its parent's next move.
    struct move {
        bool repair;
        target_ref t;
        firing_place place;
    };
    struct node {
        checkpoint at;
        std::vector<move> moves;
        std::size_t next = 0;
    };
    auto moves_from_here = []() {
        std::vector<move> moves;
        const ship_entity& s = ships[1];
        if (s.hp > 4) {
            std::vector<target_ref> order = targets_by_distance(s.x, s.y);
            for (std::size_t k = 0; k < order.size() && k < 3; ++k)
                for (const firing_place& p : firing_places(order[k], 4))
                    moves.push_back(move{false, order[k], p});
            std::stable_sort(moves.begin(), moves.end(),
                             [](const move& a, const move& b) { return a.place.cost < b.place.cost; });
        }
        if (s.hp < s.hp_max)
            moves.push_back(move{true, target_ref{}, firing_place{}});
        return moves;
    };
    std::vector<node> stack;
    stack.push_back(node{});
    save_point(sr, stack.back().at);
    stack.back().moves = moves_from_here();
    while (!stack.empty() && !sr.won && !out_of_budget(sr)) {
        node& top = stack.back();
        if (top.next >= top.moves.size()) {
            stack.pop_back();
            if (!stack.empty())
                back_to(sr, stack.back().at);
            continue;
        }
        back_to(sr, top.at);
        const move m = top.moves[top.next++];
        long long k0 = static_cast<long long>(sr.result.keys.size());
        outcome o = m.repair ? repair(sr) : attack(sr, m.t, m.place, m.t.kind == 2 ? 4000 : 1200, m.t.kind == 2 ? 4.0f : 2.0f);
        if (o != outcome::failed && !sr.won && targets_by_distance(0, 0).empty())
            o = wait_for_win(sr);
        if (sr.limits.verbose) {
            if (m.repair)
                std::fprintf(stderr, "depth %zu repair -> %d after %lld\n", stack.size(), static_cast<int>(o),
                             static_cast<long long>(sr.result.keys.size()) - k0);
            else
                std::fprintf(stderr, "depth %zu t%d:%d at (%.0f,%.0f) place (%.0f,%.0f) h%d -> %d after %lld, hp %.0f\n",
                             stack.size(), m.t.kind, m.t.index, target_x(m.t), target_y(m.t), m.place.x, m.place.y,
                             m.place.heading, static_cast<int>(o),
                             static_cast<long long>(sr.result.keys.size()) - k0, ships[1].hp);
        }
        if (o == outcome::failed)
            ++sr.result.retries;
        if (o == outcome::failed || sr.won)
            continue;
        stack.push_back(node{});
        save_point(sr, stack.back().at);
        stack.back().moves = moves_from_here();
    }
    if (sr.won) {
        sr.result.won = true;
        sr.result.par = static_cast<long long>(sr.result.keys.size());
    } else {
        sr.result.reason = stack.empty() ? "every move was tried" : "the search ran out of steps";
    }
    restore_run(start.state);
    return sr.result;
}

long long first_win(const std::string& text, long long steps, std::string& error)
{
    key_script script;
    if (!parse_key_script(text, "the run", script, error))
        return -1;
    start_level();
    for (long long step = 1; step <= steps; ++step) {
        scripted_tick(script, step);
        if (vantor_count == 0 && base_count == 1)
            return step;
    }
    return 0;
}
