// The level the run plays: its map made into the run's grid, its start kept
// in the core (game/kept_start.h) for every later start, and its digest.
#include "levels/levels.h"

#include "game/kept_start.h"
#include "world/map.h"
#include "world/tables.h"

static int chosen = 0;
static std::string digest;

int chosen_level() { return chosen; }

const std::string& level_digest() { return digest; }

// The level's bases table: all zero but id; base 1 the home base; bases 2
// onward the level's, each with hp = hp_max; the others out of play.
static void level_bases(const level_recipe& r, base_entity* out)
{
    for (int i = 0; i < base_slots; ++i)
        out[i] = base_entity{0, i, 0, 0, 0, 0, 0, 0, 0, 0};
    const base_place& home = base_places[0];
    out[1].active = 1;
    out[1].x = home.x;
    out[1].y = home.y;
    out[1].hp = out[1].hp_max = home.hp;
    for (int b = 0; b < r.base_count; ++b) {
        base_entity& e = out[b + 2];
        e.active = 1;
        e.x = static_cast<float>(r.bases[b].x);
        e.y = static_cast<float>(r.bases[b].y);
        e.hp = e.hp_max = static_cast<float>(r.bases[b].hp);
    }
}

// The map's digest (its 16 characters) followed by the number of enemy bases
// and each one's x, y and hit points, as 32-bit little-endian words, through
// map_digest again.
static std::string digest_of(const level_recipe& r, unsigned char* grid)
{
    const std::string map = map_digest(map_file_sections(grid), map_file_bytes);
    unsigned char words[4 * (1 + 3 * level_base_limit)];
    std::size_t at = 0;
    const auto put = [&](int v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            words[at++] = static_cast<unsigned char>(u >> (8 * k));
    };
    put(r.base_count);
    for (int b = 0; b < r.base_count; ++b) {
        put(r.bases[b].x);
        put(r.bases[b].y);
        put(r.bases[b].hp);
    }
    map_sections both{{{const_cast<char*>(map.data()), map.size()}, {words, at}}};
    return map_digest(both, map.size() + at);
}

bool choose_level(int n, int threads, void (*stage)(const char* name), std::string& error)
{
    if (!make_level_map(n, map_data, threads, stage, error))
        return false;
    return choose_made_level(n, error);
}

bool choose_made_level(int n, std::string& error)
{
    const level_recipe* r = find_level(n);
    if (!r) {
        error = no_such_level(n);
        return false;
    }
    digest = digest_of(*r, map_data);
    base_entity kept_bases[base_slots];
    level_bases(*r, kept_bases);
    keep_start(kept_bases);
    chosen = n;
    start_level();
    return true;
}

std::string made_level_digest(int n, unsigned char* grid)
{
    const level_recipe* r = find_level(n);
    return r ? digest_of(*r, grid) : std::string();
}

void leave_level()
{
    chosen = 0;
    digest.clear();
    forget_start();
}

void start_level() { fresh_start(); }
