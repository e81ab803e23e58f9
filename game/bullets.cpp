// Bullet spawns, flight, rock and the hit sweeps. Speeds and the muzzle
// offset are formed in double from the float tables and rounded once on store.
#include "game/bullets.h"

#include "game/sound.h"
#include "game/state.h"
#include "math/convert.h"
#include "math/trig.h"
#include "raster/frame.h"
#include "world/map.h"
#include "world/tables.h"

#include <cmath>
#include <cstring>

constexpr double bullet_speed = 0.52;
constexpr double muzzle = 14;
constexpr float bullet_damage = 2.0f;
constexpr float map_edge = 9999.0f;

// Within a bullet pass nothing but bullets moves and active flags only fall.
// So once a sweep has run, no bullet in play is within reach of a target in
// play that it may hit, and only a bullet that moves afterwards can newly
// hit. The pass lists the bullets moved since its last sweep, in index order
// (the pass goes upward; bullets outside the map move without a sweep and
// stay listed until the next one). Sweeping just those finds the same hits in
// the same order as sweeping every bullet. swept says a sweep of this pass
// has run, so the list is all that can hit.
struct moved_bullets {
    bool swept;
    int count;
    int which[bullet_slots];
};

// The common spawn of the three shooters' shots.
template <typename T> static void spawn(const T& shooter, int owner, int from_player, sound_cue cue)
{
    if (shooter.active == 0)
        return;
    float a = shooter.angle;
    int k = trunc_int(a);
    double sx = static_cast<double>(sin_deg(k)) * bullet_speed;
    double sy = static_cast<double>(cos_deg(k)) * -bullet_speed;
    // The highest free slot: the first free one counting down from 999.
    int slot = 0;
    for (int j = bullet_slots - 1; j >= 1 && slot == 0; --j)
        if (bullets[j].active == 0)
            slot = j;
    if (slot == 0)
        return;
    bullet_entity& b = bullets[slot];
    b.active = 1;
    b.angle = a;
    b.vx = static_cast<float>(sx);
    b.vy = static_cast<float>(sy);
    b.x = static_cast<float>(shooter.x + muzzle * sx);
    b.y = static_cast<float>(shooter.y + muzzle * sy);
    b.damage = bullet_damage;
    b.owner = owner;
    b.from_player = from_player;
    cue_sound(cue, shooter.x, shooter.y);
}

void ship_fire(int i) { spawn(ships[i], 0, 1, cue_ship_shot); }
void vantor_fire(int i) { spawn(vantors[i], i, 0, cue_vantor_shot); }
void base_fire(int i) { spawn(bases[i], i, 0, cue_base_shot); }

// The sound of a hit on each kind of target: a hit, or its destruction.
static void cue_hit(const vantor_entity& t) { cue_sound(t.active ? cue_vantor_hit : cue_vantor_destroyed, t.x, t.y); }
static void cue_hit(const base_entity& t) { cue_sound(t.active ? cue_base_hit : cue_base_destroyed, t.x, t.y); }
static void cue_hit(const ship_entity& t) { cue_sound(t.active ? cue_ship_hit : cue_ship_destroyed, t.x, t.y); }

// Bullet i (flagged, in play) against targets first..last in order; the first
// active one within a diamond of 8 takes the bullet's damage and the bullet
// is spent. Returns whether it hit.
template <typename T> static bool hit_first(bullet_entity& b, T* targets, int first, int last)
{
    for (int j = first; j <= last; ++j) {
        T& t = targets[j];
        if (t.active != 1)
            continue;
        float dx = static_cast<float>(std::fabs(static_cast<double>(b.x) - t.x));
        float dy = static_cast<float>(std::fabs(static_cast<double>(b.y) - t.y));
        if (static_cast<double>(dx) + dy < 8.0) {
            b.active = 0;
            t.hp = static_cast<float>(static_cast<double>(t.hp) - b.damage);
            if (t.hp <= 0.0f)
                t.active = 0;
            cue_hit(t);
            return true;
        }
    }
    return false;
}

// The places of vantors 1 to count side by side, as a sweep's hit test reads
// them (within a bullet pass no vantor moves), the slots after count up to a
// whole group of four holding NaN, which is near nothing.
constexpr int vantor_group = 4;
struct vantor_places {
    int count;
    float x[vantor_slots + vantor_group], y[vantor_slots + vantor_group];
};

static void take_vantor_places(vantor_places& p)
{
    p.count = vantor_count < vantor_slots ? vantor_count : vantor_slots - 1;
    for (int j = 1; j <= p.count; ++j) {
        p.x[j] = vantors[j].x;
        p.y[j] = vantors[j].y;
    }
    for (int j = p.count + 1; j < p.count + 1 + vantor_group; ++j)
        p.x[j] = p.y[j] = NAN;
}

// Four floats and doubles side by side, the compiler's vector types.
typedef float four_floats __attribute__((vector_size(16)));
typedef double four_doubles __attribute__((vector_size(32)));
typedef long long four_words __attribute__((vector_size(32)));

// hit_first over vantors 1 to vantor_count: the diamond test of hit_first,
// the same operations on doubles, four vantors at a time from their places;
// each vantor it finds near is then tried by hit_first itself, in order.
static bool hit_first_vantor(bullet_entity& b, const vantor_places& p)
{
    const four_words magnitude = {0x7fffffffffffffffLL, 0x7fffffffffffffffLL, 0x7fffffffffffffffLL,
                                  0x7fffffffffffffffLL};
    const double bx = b.x, by = b.y;
    for (int j = 1; j <= p.count; j += vantor_group) {
        four_floats tx, ty;
        std::memcpy(&tx, &p.x[j], sizeof tx);
        std::memcpy(&ty, &p.y[j], sizeof ty);
        const four_doubles ex = bx - __builtin_convertvector(tx, four_doubles);
        const four_doubles ey = by - __builtin_convertvector(ty, four_doubles);
        const four_floats dx = __builtin_convertvector((four_doubles)((four_words)ex & magnitude), four_floats);
        const four_floats dy = __builtin_convertvector((four_doubles)((four_words)ey & magnitude), four_floats);
        const four_words near =
            __builtin_convertvector(dx, four_doubles) + __builtin_convertvector(dy, four_doubles) < 8.0;
        for (int k = 0; k < vantor_group; ++k)
            if (near[k] && hit_first(b, vantors, j + k, j + k))
                return true;
    }
    return false;
}

// The three sweeps over the bullets listed in which[0..n), in that order.
static void sweep_listed(const int* which, int n, const vantor_places& places)
{
    for (int k = 0; k < n; ++k) {
        bullet_entity& b = bullets[which[k]];
        if (b.from_player != 0 && b.active == 1)
            hit_first_vantor(b, places);
    }
    for (int k = 0; k < n; ++k) {
        bullet_entity& b = bullets[which[k]];
        if (b.from_player != 0 && b.active == 1)
            hit_first(b, bases, 1, base_count);
    }
    for (int k = 0; k < n; ++k) {
        bullet_entity& b = bullets[which[k]];
        if (b.owner != 0 && b.active == 1)
            hit_first(b, ships, 0, ship_count);
    }
}

// The three sweeps over every bullet 1 to bullet_count.
static void sweep_all(const vantor_places& places)
{
    static int all[bullet_slots];
    int n = 0;
    for (int i = 1; i <= bullet_count && i < bullet_slots; ++i)
        all[n++] = i;
    sweep_listed(all, n, places);
}

// update_bullet of bullet n; within a pass, with the pass's list of moved
// bullets (null outside a pass: every sweep covers every bullet), and the
// vantors' places.
static void fly(int n, moved_bullets* pass, const vantor_places& places)
{
    bullet_entity& b = bullets[n];
    if (b.active == 0)
        return;
    int col = trunc_int(static_cast<double>(b.x) - map_sx);
    int row = trunc_int(static_cast<double>(b.y) - map_sy);
    if (b.from_player != 0)
        plot_pixel(col, row, 0, 255, 0);
    if (b.owner != 0)
        plot_pixel(col, row, 255, 0, 0);

    b.x = static_cast<float>(static_cast<double>(b.x) + b.vx);
    b.y = static_cast<float>(static_cast<double>(b.y) + b.vy);
    if (pass) {
        if (pass->count < bullet_slots)
            pass->which[pass->count++] = n;
        else
            pass->swept = false;
    }

    // Outside the map (NaN included) the bullet flies on, with no rock test
    // and no sweeps in its own call.
    if (!(b.x >= 0.0f && b.y >= 0.0f && b.x <= map_edge && b.y <= map_edge))
        return;
    std::size_t cell = static_cast<std::size_t>(trunc_int(b.x)) + static_cast<std::size_t>(trunc_int(b.y)) * map_size;
    if (map_data[cell] == 1)
        b.active = 0;

    if (pass && pass->swept)
        sweep_listed(pass->which, pass->count, places);
    else
        sweep_all(places);
    if (pass) {
        pass->swept = true;
        pass->count = 0;
    }
}

void update_bullet(int n)
{
    static vantor_places places;
    take_vantor_places(places);
    fly(n, nullptr, places);
}

void bullet_pass()
{
    // Before the pass's first sweep the targets and bullets have changed
    // freely (ships moved, shots spawned), so that sweep covers every bullet.
    moved_bullets pass;
    pass.swept = false;
    pass.count = 0;
    static vantor_places places;
    take_vantor_places(places);
    for (int i = 1; i <= bullet_count; ++i)
        if (bullets[i].active == 1)
            fly(i, &pass, places);
}
