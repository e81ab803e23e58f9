// The campaign and its proven runs: every level's run, replayed from a fresh
// start of the level through the game's own scripted ticks, shows the win
// text first at its par and names the level and its digest as it is made
// now; the campaign is graded (level 1 short, the last long, no par much
// below the one before) and every recipe lies within the game's bounds.
#include "levels/levels.h"

#include "common/key_script.h"
#include "game/start.h"
#include "generator/map_file.h"
#include "math/trig.h"
#include "tools/level_runs/pilot.h"
#include "world/map.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* remake = " (after a change to the generator or the rules, make level-runs finds the runs again)";

// The run buffers and tables once for the whole program, as a replay has them.
class LevelRunTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        if (!map_data) {
            ASSERT_EQ(allocate_run_buffers(), nullptr);
            build_trig_tables();
        }
    }
};

// The first line of text.
std::string first_line(const char* text)
{
    const std::string all = text;
    return all.substr(0, all.find('\n'));
}

TEST_P(LevelRunTest, WinsFirstAtItsParAndNamesItsLevelAsMadeNow)
{
    const int n = GetParam();
    const char* run = level_run(n);
    ASSERT_NE(run, nullptr) << "level " << n << " has no proven run in levels/runs/" << remake;
    const long long par = level_par(n);
    ASSERT_GT(par, 0) << "level " << n << "'s run does not end in \"# P steps\"";
#ifdef LEVEL_RUNS_PAR_LIMIT
    if (par > LEVEL_RUNS_PAR_LIMIT)
        GTEST_SKIP() << "level " << n << "'s run of " << par << " steps is replayed by the plain suite; this one "
                     << "replays the runs of at most " << LEVEL_RUNS_PAR_LIMIT << " steps";
#endif

    std::string error;
    ASSERT_TRUE(choose_level(n, 0, [](const char*) {}, error)) << error;
    std::string digest;
    EXPECT_EQ(recording_level(first_line(run), digest), n) << "the run of level " << n << " names another level";
    EXPECT_EQ(digest, level_digest()) << "level " << n << "'s run was found on another making of it" << remake;

    // Past the par, so that a run whose win came later would show it too.
    const long long win = first_win(run, par + 200, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(win, par) << "level " << n << "'s run "
                        << (win == 0 ? std::string("never shows the win text")
                                     : "shows the win text first at step " + std::to_string(win) + ", not at its par")
                        << remake;
}

INSTANTIATE_TEST_SUITE_P(EveryLevelsRun, LevelRunTest, ::testing::Range(1, level_count + 1));

// A recipe's chamber at (x, y) lies inside its rectangle.
bool holds(const level_recipe& r, int x, int y)
{
    return x - base_room > r.x0 && y - base_room > r.y0 && x + base_room < r.x0 + r.w && y + base_room < r.y0 + r.h;
}

TEST(Campaign, IsGradedFromAShortFirstLevelToALongLastOne)
{
    ASSERT_GE(level_count, 30);
    ASSERT_GT(level_par(1), 0);
    EXPECT_LE(level_par(1), 1800) << "level 1 is won in at most 30 s";
    EXPECT_GE(level_par(level_count), 18000) << "the last level takes at least 5 min";
    for (int n = 2; n <= level_count; ++n) {
        ASSERT_GT(level_par(n), 0) << "level " << n << " has no proven run" << remake;
        EXPECT_GE(level_par(n) * 10, level_par(n - 1) * 9)
            << "level " << n << "'s par " << level_par(n) << " is more than 10 % below level " << n - 1 << "'s "
            << level_par(n - 1) << ": order the recipes by their pars";
    }
}

TEST(Campaign, EveryRecipeLiesWithinTheGamesBounds)
{
    for (int n = 1; n <= level_count; ++n) {
        const level_recipe& r = level_recipes[n - 1];
        SCOPED_TRACE("level " + std::to_string(n) + " \"" + r.name + "\"");
        std::string error;
        EXPECT_TRUE(check_recipe(r, error)) << error;
        EXPECT_GE(r.vantors, 0);
        EXPECT_LE(r.vantors, 99);
        EXPECT_GE(r.base_count, 0);
        EXPECT_LE(r.base_count, level_base_limit);
        EXPECT_GE(r.x0, 0);
        EXPECT_GE(r.y0, 0);
        EXPECT_LE(r.x0 + r.w, map_size);
        EXPECT_LE(r.y0 + r.h, map_size);
        EXPECT_TRUE(holds(r, start_x, start_y)) << "the ship's start";
        EXPECT_TRUE(holds(r, home_x, home_y)) << "the home base";
        for (int b = 0; b < r.base_count; ++b) {
            EXPECT_TRUE(holds(r, r.bases[b].x, r.bases[b].y)) << "base " << b + 2;
            EXPECT_GE(r.bases[b].hp, 1) << "base " << b + 2;
        }
    }
}

TEST_F(LevelRunTest, FirstLevelIsAFewVantorsAndAWeakBaseAtMostWithinTwoScreens)
{
    std::string error;
    ASSERT_TRUE(choose_level(1, 0, [](const char*) {}, error)) << error;
    int in_play = 0;
    for (int i = 1; i < vantor_slots; ++i)
        if (vantors[i].active == 1) {
            ++in_play;
            EXPECT_LT(std::abs(vantors[i].x - ship_start_x), 2 * 640.0f) << "vantor " << i;
            EXPECT_LT(std::abs(vantors[i].y - ship_start_y), 2 * 480.0f) << "vantor " << i;
        }
    EXPECT_GE(in_play, 2);
    EXPECT_LE(in_play, 5);
    const level_recipe& r = level_recipes[0];
    EXPECT_LE(r.base_count, 1);
    for (int b = 0; b < r.base_count; ++b) {
        EXPECT_LE(r.bases[b].hp, 20) << "a weak base: ten hits at most";
        EXPECT_LT(std::abs(r.bases[b].x - start_x), 2 * 640);
        EXPECT_LT(std::abs(r.bases[b].y - start_y), 2 * 480);
    }
}

} // namespace
