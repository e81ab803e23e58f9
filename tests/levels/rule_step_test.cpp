// The finder's picture-free step (tools/level_runs/pilot.h rule_step) against
// the game's own: step by step through a proven run that flies, fires, hits
// and is hit, the rule state after rule_step is the state after the scripted
// tick of the same keys. A change to the order of the frame step that the
// finder's copy does not follow fails here before any run breaks.
#include "levels/levels.h"

#include "common/key_script.h"
#include "game/keys.h"
#include "game/start.h"
#include "game/state.h"
#include "math/trig.h"
#include "platform/script_keys.h"
#include "tools/level_runs/pilot.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The keys the script holds in step, as rule_step takes them.
unsigned keys_of_step(key_script& script, long long step)
{
    press_keys_for_step(script, step);
    unsigned mask = 0;
    for (int k = 0; k < game_key_count; ++k)
        if (script_key_down(game_keys[k].vk))
            mask |= 1u << k;
    return mask;
}

TEST(RuleStepTest, LeavesTheStateTheGamesFrameStepLeaves)
{
    if (!map_data) {
        ASSERT_EQ(allocate_run_buffers(), nullptr);
        build_trig_tables();
    }
    // Level 14: vantors and a base, shots both ways, a ship that is hit.
    constexpr int level = 14;
    std::string error;
    ASSERT_TRUE(choose_level(level, 0, [](const char*) {}, error)) << error;
    ASSERT_NE(level_run(level), nullptr);
    key_script script;
    ASSERT_TRUE(parse_key_script(level_run(level), "the proven run", script, error)) << error;
    const long long par = level_par(level);
    auto before = std::make_unique<run_snapshot>();
    auto by_rules = std::make_unique<run_snapshot>();
    auto by_game = std::make_unique<run_snapshot>();
    for (long long step = 1; step <= par; ++step) {
        const unsigned mask = keys_of_step(script, step);
        save_run(*before);
        rule_step(mask);
        save_run(*by_rules);
        restore_run(*before);
        scripted_tick(script, step);
        save_run(*by_game);
        ASSERT_TRUE(same_run(*by_rules, *by_game)) << "step " << step << " with keys " << mask;
    }
}

} // namespace
