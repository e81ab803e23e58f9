// The kept start of levels mode: copies of the tables a made map holds and
// of its bases, and the fresh start made from them.
#include "game/kept_start.h"

#include "game/sound.h"
#include "game/start.h"
#include "game/state.h"

#include <cstring>

// Holds one snapshot of the play tables and copies it back for each new game while it is kept. On
// F2 frame_step tests start_kept and only records the request; take_asked_fresh_start does the
// copying later, so the tables are not replaced in the middle of a step. fresh_start does not test
// kept itself, so keep_start must have run first.
static bool kept = false;
static bool asked = false;
static ship_entity kept_ships[ship_slots];
static vantor_entity kept_vantors[vantor_slots];
static bullet_entity kept_bullets[bullet_slots];
static base_entity kept_bases[base_slots];
static int kept_ship_count, kept_vantor_count, kept_bullet_count;

void keep_start(const base_entity* level_bases)
{
    std::memcpy(kept_ships, ships, sizeof ships);
    std::memcpy(kept_vantors, vantors, sizeof vantors);
    std::memcpy(kept_bullets, bullets, sizeof bullets);
    // Sized by the destination, since level_bases is a pointer and its sizeof would not be the
    // table's.
    std::memcpy(kept_bases, level_bases, sizeof kept_bases);
    kept_ship_count = ship_count;
    kept_vantor_count = vantor_count;
    kept_bullet_count = bullet_count;
    kept = true;
    asked = false;
}

bool start_kept() { return kept; }

void forget_start()
{
    kept = false;
    asked = false;
}

void fresh_start()
{
    std::memcpy(ships, kept_ships, sizeof ships);
    std::memcpy(vantors, kept_vantors, sizeof vantors);
    std::memcpy(bullets, kept_bullets, sizeof bullets);
    std::memcpy(bases, kept_bases, sizeof bases);
    ship_count = kept_ship_count;
    vantor_count = kept_vantor_count;
    bullet_count = kept_bullet_count;
    base_count = 0;
    place_player_ship();
    reset_run_clocks();
    reset_sound();
    // Drops a request still pending, so one request cannot restart the game twice.
    asked = false;
}

void ask_fresh_start() { asked = true; }

bool take_asked_fresh_start()
{
    if (!asked)
        return false;
    fresh_start();
    return true;
}
