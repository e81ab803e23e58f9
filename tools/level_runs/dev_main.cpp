// temporary dev harness
#include "tools/level_runs/pilot.h"
#include "game/start.h"
#include "game/state.h"
#include "generator/generate.h"
#include "math/trig.h"
#include "world/map.h"
#include "world/tables.h"
#include "common/key_script.h"
#include "game/tick.h"
#include "platform/script_keys.h"
#include "game/keys.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <string>

// Generates a map from a seed, thins out its vantors and bases, has find_level_run search for a
// winning run, then replays the keys it found and prints the tick of the first win beside par.
// Everything happens in the game's global state, so the buffers and trig tables come before the
// map, and the counts are taken after the last change to what is active.
static void no_stage(const char*) {}

int main(int argc, char** argv)
{
    uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
    double radius = argc > 2 ? std::atof(argv[2]) : 1500;
    float base_hp = argc > 3 ? (float)std::atof(argv[3]) : 0;
    // Unbuffered, so each line shows at once, even if a long search is cut short.
    setvbuf(stdout, nullptr, _IONBF, 0);
    allocate_run_buffers();
    build_trig_tables();
    generate_options opt;
    opt.seed = seed;
    opt.vantors = 99;
    int carved = 0;
    std::string error;
    if (!generate_map(opt, 4, map_data, no_stage, carved, error)) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
    reset_bases();
    int kept = 0;
    for (int i = 1; i <= 99; ++i) {
        double dx = vantors[i].x - 500, dy = vantors[i].y - 500;
        // The distance is from (500, 500) and the test is strict: with radius 100, an offset of
        // (60, 80) is exactly 100 away and stays.
        if (vantors[i].active == 1 && std::sqrt(dx*dx+dy*dy) > radius) vantors[i].active = 0;
        if (vantors[i].active == 1) ++kept;
    }
    // Base 1 is left alone, which is why the win test below expects base_count to be 1.
    for (int i = 2; i < 20; ++i) bases[i].active = 0;
    if (base_hp > 0) { bases[2].active = 1; bases[2].hp = bases[2].hp_max = base_hp; }
    place_player_ship();
    reset_run_clocks();
    count_vantors(); count_bases(); count_ships(); count_bullets();
    std::printf("vantors kept %d\n", kept);
    auto t0 = std::chrono::steady_clock::now();
    pilot_result r = find_level_run(pilot_limits{});
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("won %d par %lld tried %lld retries %d (deaths %d worn %d timeouts %d) time %.1fs %s\n", r.won, r.par, r.steps_tried, r.retries, r.deaths, r.worn, r.timeouts, secs, r.reason.c_str());
    if (r.won) {
        // The replay starts from the state find_level_run leaves behind.
        run_snapshot s0; save_run(s0);
        long long win_at = 0;
        for (long long k = 0; k < (long long)r.keys.size(); ++k) {
            unsigned m = r.keys[k];
            // Each entry is a mask of held keys: 5 (1 + 4) holds Z and period and releases the
            // other two.
            set_script_key(VK_Z, m & 1); set_script_key(VK_OEM_COMMA, m & 2); set_script_key(VK_OEM_PERIOD, m & 4); set_script_key(VK_X, m & 8);
            run_tick(true);
            // k counts from 0, so a win in the first tick gives 1, and 0 means no win was seen.
            if (vantor_count == 0 && base_count == 1 && !win_at) win_at = k + 1;
        }
        std::printf("verify: win first at %lld (par %lld)\n", win_at, r.par);
        restore_run(s0);
    }
    // verify with the real frame step
    return 0;
}
