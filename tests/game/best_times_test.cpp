// The game's clock and the best times: a win seen in the step's counts, F2
// starting the clock anew, a watched run keeping nothing, the store written
// whole in its own folder and a map known by its content.
#include "common/best_times.h"
#include "game/keys.h"
#include "tests/common/scratch_dir.h"
#include "world/tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

static void write_file(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// n steps with these counts: a step the game is not won in, or one it is.
static void steps(int n, bool winning, unsigned keys = 0, bool counts = true)
{
    vantor_count = winning ? 0 : 3;
    base_count = winning ? 1 : 4;
    for (int i = 0; i < n; ++i) {
        std::string error;
        EXPECT_TRUE(best_after_step(keys, counts, error)) << error;
    }
}

TEST(BestTimes, WinsKeptByTheMapsContent)
{
    scratch_dir scratch("best");
    const std::string map = scratch.path("a.map"), same = scratch.path("copy of a.map"), other = scratch.path("b.map");
    write_file(map, std::string(100003, '\1'));
    write_file(same, std::string(100003, '\1'));
    write_file(other, std::string(100003, '\1') + "x");
    EXPECT_EQ(map_digest(map.c_str()), map_digest(same.c_str()));
    EXPECT_NE(map_digest(map.c_str()), map_digest(other.c_str()));
    EXPECT_EQ(map_digest(scratch.path("none").c_str()), "");

    const std::string store = scratch.path("data/vantor/best-times");
    best_times_open(store, map);
    EXPECT_EQ(best_steps(), -1);
    steps(90, false);
    EXPECT_FALSE(game_won());
    steps(1, true);
    EXPECT_TRUE(game_won());
    EXPECT_EQ(game_steps(), 91);
    steps(30, true); // the game goes on beneath the congratulation; its time stays
    EXPECT_EQ(game_steps(), 91);
    EXPECT_EQ(best_steps(), 91);
    const std::string kept = bytes_of(store);
    EXPECT_NE(kept.find(map_digest(map.c_str()) + " 91\n"), std::string::npos) << kept;
    EXPECT_EQ(names_in(scratch.path("data/vantor")), std::vector<std::string>{"best-times"}) << "a leftover";

    // F2: the next step is the new game's first. A slower win keeps the best.
    steps(1, false, game_key_bit(VK_F2));
    EXPECT_EQ(game_steps(), 0);
    EXPECT_FALSE(game_won());
    steps(120, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 91);
    // A watched run's win, faster, counts for nothing.
    steps(1, false, game_key_bit(VK_F2));
    steps(10, true, 0, false);
    EXPECT_TRUE(game_won());
    EXPECT_EQ(best_steps(), 91);
    EXPECT_EQ(bytes_of(store), kept);

    // The same content under another name has the same best; other content none.
    best_times_open(store, same);
    EXPECT_EQ(best_steps(), 91);
    best_times_open(store, other);
    EXPECT_EQ(best_steps(), -1);
    steps(1, false);
    steps(1, true);
    EXPECT_EQ(best_steps(), 2);
    best_times_open(store, map);
    EXPECT_EQ(best_steps(), 91) << "a map's best lost when another map's was written";
}

TEST(BestTimes, ShownAsMinutesAndSeconds)
{
    const struct {
        long long steps;
        const char* shown;
    } cases[] = {{0, "0:00"}, {59, "0:00"}, {60, "0:01"}, {3599, "0:59"}, {3600, "1:00"}, {60 * 60 * 75, "75:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(shown_time(c.steps), c.shown) << c.steps;
}
