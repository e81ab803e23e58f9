// Object tables in static storage: resets and count scans.
#include "world/tables.h"

// Holds the game's object records, puts them into their starting state and finds how far each
// table is in use. The scans stop at index 1, so slot 0 is not counted and 0 can mean none. The
// resets leave the counts alone, so a scan must follow before the counts fit the new records.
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
    // Fields are set one by one because assigning a whole record would also overwrite spare5.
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
    for (int i = 1; i <= fixed_bases; ++i) {
        base_entity& b = bases[i];
        // Places start at 0 but bases at 1: base 1 takes entry 0, base 4 entry 3.
        const base_place& p = base_places[i - 1];
        b.active = 1;
        b.x = p.x;
        b.y = p.y;
        b.hp = b.hp_max = p.hp;
    }
}

void reset_tables()
{
    reset_vantors();
    reset_bullets();
    reset_bases();
    reset_ships();
}

// Highest index from top down to 1 whose record is in play, or 0.
template <typename T> static int highest_active(const T* table, int top)
{
    // With only 3 and 7 in play the result is 7, so it bounds a loop, and slots below it may be
    // free.
    for (int i = top; i >= 1; --i)
        if (table[i].active == 1)
            return i;
    return 0;
}

void count_vantors() { vantor_count = highest_active(vantors, 99); }
void count_ships() { ship_count = highest_active(ships, 19); }
void count_bases() { base_count = highest_active(bases, 19); }
void count_bullets() { bullet_count = highest_active(bullets, 999); }
