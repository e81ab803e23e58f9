// Object tables in static storage: resets and count scans.
#include "world/tables.h"

vantor_entity vantors[vantor_slots];
bullet_entity bullets[bullet_slots];
ship_entity ships[ship_slots];
base_entity bases[base_slots];

int vantor_count;
int bullet_count;
int ship_count;
int base_count;

void reset_vantors()
{
    for (int i = 0; i < vantor_slots; ++i) {
        vantor_entity& v = vantors[i];
        v.active = 0;
        v.id = i;
        v.x = v.y = v.angle = 0.0f;
        v.hp = v.hp_max = 10.0f;
        v.spare8 = 2.0f;
        v.spare9 = 1.0f;
    }
}

void reset_bullets()
{
    for (int i = 0; i < bullet_slots; ++i)
        bullets[i] = bullet_entity{0, i, 0, 0, 0, 0, 0, 0, 0, 0};
}

void reset_ships()
{
    for (int i = 0; i < ship_slots; ++i)
        ships[i] = ship_entity{0, i, 0, 0, 0, 0, 0, 0, 0, 0};
    ship_entity& s = ships[1];
    s.active = 1;
    s.x = s.y = 300.0f;
    s.hp = s.hp_max = 10.0f;
}

void reset_bases()
{
    for (int i = 0; i < base_slots; ++i)
        bases[i] = base_entity{0, i, 0, 0, 0, 0, 0, 0, 0, 0};
    static const float places[4][3] = {
        {500.0f, 500.0f, 10.0f},   // home
        {4118.0f, 1736.0f, 100.0f},
        {5848.0f, 2976.0f, 500.0f},
        {8498.0f, 2270.0f, 400.0f},
    };
    for (int i = 1; i <= 4; ++i) {
        base_entity& b = bases[i];
        b.active = 1;
        b.x = places[i - 1][0];
        b.y = places[i - 1][1];
        b.hp = b.hp_max = places[i - 1][2];
    }
}

// Highest index from top down to 1 whose record is in play, or 0.
template <typename T> static int highest_active(const T* table, int top)
{
    for (int i = top; i >= 1; --i)
        if (table[i].active == 1)
            return i;
    return 0;
}

void count_vantors() { vantor_count = highest_active(vantors, 99); }
void count_ships() { ship_count = highest_active(ships, 19); }
void count_bases() { base_count = highest_active(bases, 19); }
void count_bullets() { bullet_count = highest_active(bullets, 999); }
