// A recorded game's start and finish over the host's message.
#include "common/game_run.h"

#include "common/best_times.h"
#include "common/host.h"
#include "common/map_making.h"
#include "common/record.h"
#include "common/watch.h"
#include "game/start.h"
#include "levels/levels.h"
#include "math/trig.h"

// Starts a run on a map file or on a made level, and closes its recording at the end. Both starts
// open the best times first. A level is then made with show_stage reporting progress through the
// two statics below, and its digest becomes the best-time key and the record's head only once it
// has passed the watched run's check.
void begin_run(const std::string& store, const char* map)
{
    best_times_open(store, map);
    start_run();
}

// The stages of the level being made, as its loading screen shows them.
static int making_level = 0;
static std::string made_stages;

static void show_stage(const char* name)
{
    made_stages += (made_stages.empty() ? "" : ", ") + std::string(name);
    // Levels count from 1 and the recipes from 0, so making_level must be set before this runs.
    show_level_making(making_level, level_recipes[making_level - 1].name, made_stages, "");
}

bool begin_level_run(const std::string& store, int level, std::string& error, bool& wrong_digest)
{
    wrong_digest = false;
    best_times_open(store, "");
    build_trig_tables();
    making_level = level;
    made_stages.clear();
    if (!choose_level(level, 0, show_stage, error)) {
        show_level_making(level, level_recipes[level - 1].name, made_stages, error);
        return false;
    }
    std::string named;
    // watched_level fills named, so it has to come before the digest comparison.
    if (watching() && watched_level(named) == level && named != level_digest()) {
        wrong_digest = true;
        error = changed_level(level, named, level_digest());
        return false;
    }
    best_times_key(level_digest());
    record_level_head(level_digest());
    return true;
}

bool finish_recording()
{
    std::string error;
    if (record_close(error))
        return true;
    host_complain("vantor: " + error);
    return false;
}
