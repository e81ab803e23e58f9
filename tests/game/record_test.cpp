// The recording of --record: the keys of every step read back by
// vantor-replay's reader exactly as they were recorded, the file written
// beside the target and renamed over it, and the targets that are refused.
#include "platform/headless.h"
#include "platform/platform.h"
#include "common/record.h"
#include "common/key_script.h"
#include "game/keys.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct RecordTest : ::testing::Test {
    scratch_dir scratch{"record-test"};
};

// The key-script bits the replay holds down in a step.
unsigned replayed_keys(key_script& script, long long step)
{
    press_keys_for_step(script, step);
    unsigned keys = 0;
    for (int k = 0; k < game_key_count; ++k)
        if (platform_key_down(game_keys[k].vk))
            keys |= 1u << k;
    return keys;
}

} // namespace

TEST_F(RecordTest, EveryStepReplaysWithItsKeys)
{
    // Games of held keys, taps of one step, every key alone and together,
    // and steps with none, at the start, in the middle and at the end.
    std::mt19937 rng(7);
    std::vector<std::vector<unsigned>> games = {{}, {0}, {1}, {63}, {0, 0, 5, 5, 0}, {32}, {16, 0, 16, 16}};
    for (int g = 0; g < 20; ++g) {
        std::vector<unsigned> steps;
        while (steps.size() < 3000) {
            const unsigned keys = rng() % 3 == 0 ? 0 : static_cast<unsigned>(rng() % 64);
            steps.insert(steps.end(), 1 + rng() % (rng() % 2 ? 2 : 90), keys);
        }
        games.push_back(steps);
    }
    for (std::size_t g = 0; g < games.size(); ++g) {
        const std::string target = scratch.path("game.keys");
        std::string error;
        ASSERT_TRUE(record_open(target.c_str(), "some/map file.map", "", error)) << error;
        for (std::size_t i = 0; i < games[g].size(); ++i)
            record_step(static_cast<long long>(i + 1), games[g][i]);
        ASSERT_TRUE(record_close(error)) << error;
        EXPECT_EQ(names_in(scratch.dir), std::vector<std::string>{"game.keys"}) << "game " << g;

        static key_script ranges;
        ranges = key_script{};
        ASSERT_TRUE(read_key_script(target.c_str(), ranges, error)) << error;
        int wrong = 0;
        for (std::size_t i = 0; i < games[g].size(); ++i)
            wrong += replayed_keys(ranges, static_cast<long long>(i + 1)) != games[g][i];
        EXPECT_EQ(wrong, 0) << "game " << g << " of " << games[g].size() << " steps";
        EXPECT_EQ(replayed_keys(ranges, static_cast<long long>(games[g].size() + 1)), 0u) << "game " << g;
        const std::string text = bytes_of(target);
        EXPECT_NE(text.find("# " + std::to_string(games[g].size()) + " steps\n"), std::string::npos) << text;
    }
}

TEST_F(RecordTest, LinesWrittenAtEachChangeOfTheKeys)
{
    // While the game goes on, the temporary file holds every run of keys that
    // has ended: the open run is written once the keys change.
    const std::string target = scratch.path("live.keys");
    std::string error;
    ASSERT_TRUE(record_open(target.c_str(), "map/0.map", "", error)) << error;
    const unsigned z = 1, comma = 2, x = 8, esc = 32;
    const struct {
        unsigned keys;
        const char* lines_after; // the key lines in the file once the step is recorded
    } steps[] = {
        {0, ""},
        {z, ""},
        {z, ""},
        {z | x, "2 3 z\n"},
        {0, "2 3 z\n4 4 z x\n"},
        {0, "2 3 z\n4 4 z x\n"},
        {comma, "2 3 z\n4 4 z x\n"},
        {esc, "2 3 z\n4 4 z x\n7 7 comma\n"},
    };
    long long step = 0;
    for (const auto& s : steps) {
        record_step(++step, s.keys);
        const std::vector<std::string> all = names_in(scratch.dir);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].rfind(".live.keys.tmp-", 0), 0u) << all[0];
        std::istringstream text(bytes_of(scratch.path(all[0])));
        std::string line, keys;
        while (std::getline(text, line))
            if (!line.empty() && line[0] != '#')
                keys += line + "\n";
        EXPECT_EQ(keys, s.lines_after) << "after step " << step;
    }
    ASSERT_TRUE(record_close(error)) << error;
    EXPECT_EQ(names_in(scratch.dir), std::vector<std::string>{"live.keys"});
    const std::string text = bytes_of(target);
    EXPECT_NE(text.find("2 3 z\n4 4 z x\n7 7 comma\n8 8 esc\n# 8 steps\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("# vantor ", 0), 0u) << text;
    EXPECT_NE(text.find("vantor-replay --map map/0.map --keys " + target), std::string::npos) << text;
}

TEST_F(RecordTest, TargetsRefusedOrReplaced)
{
    ASSERT_EQ(mkdir(scratch.path("folder").c_str(), 0777), 0);
    ASSERT_EQ(symlink("elsewhere", scratch.path("link").c_str()), 0);
    std::ofstream(scratch.path("old.keys")) << "1 2 z\n";
    struct {
        std::string target;
        bool opens;
    } cases[] = {
        {scratch.path("folder"), false},         // a folder
        {scratch.path("link"), false},           // a symbolic link, even one to nowhere
        {"/dev/null", false},                    // a device
        {scratch.path("missing/a.keys"), false}, // no such folder
        {scratch.path("folder/"), false},        // no file name
        {scratch.path("old.keys"), true},        // a regular file is replaced
        {scratch.path("new.keys"), true},
    };
    for (const auto& c : cases) {
        std::string error;
        const bool opened = record_open(c.target.c_str(), "m", "", error);
        EXPECT_EQ(opened, c.opens) << c.target << ": " << error;
        if (!opened) {
            EXPECT_NE(error.find(c.target), std::string::npos) << error;
            continue;
        }
        record_step(1, 4);
        ASSERT_TRUE(record_close(error)) << error;
        EXPECT_NE(bytes_of(c.target).find("\n1 1 period\n"), std::string::npos) << c.target;
    }
    EXPECT_EQ(names_in(scratch.dir), (std::vector<std::string>{"folder", "link", "new.keys", "old.keys"}));
}

// The recording never replaces the map being played nor the best times, by
// whatever name it reaches them; a name as long as a file name may be is
// recorded to.
TEST_F(RecordTest, TheMapAndTheBestTimesAreNeverTheTarget)
{
    ASSERT_EQ(mkdir(scratch.path("map").c_str(), 0777), 0);
    ASSERT_EQ(mkdir(scratch.path("data").c_str(), 0777), 0);
    std::ofstream(scratch.path("map/0.map")) << "the map";
    std::ofstream(scratch.path("data/best-times")) << "the best times";
    ASSERT_EQ(symlink("map", scratch.path("maps").c_str()), 0);
    ASSERT_EQ(symlink("data/best-times", scratch.path("times link").c_str()), 0);
    ASSERT_EQ(link(scratch.path("map/0.map").c_str(), scratch.path("hard.map").c_str()), 0);
    ASSERT_EQ(link(scratch.path("data/best-times").c_str(), scratch.path("hard times").c_str()), 0);
    const std::string map = scratch.path("map/0.map"), missing = scratch.path("map/new.map");
    const std::string store = scratch.path("data/best-times"), no_store = scratch.path("data/none");
    struct {
        std::string target, map, store, refused;
    } cases[] = {
        {map, map, store, "map " + map},                                   // the same name
        {scratch.path("maps/0.map"), map, store, "map " + map},            // through a link to its folder
        {scratch.path("map/../map/0.map"), map, store, "map " + map},      // another path
        {scratch.path("hard.map"), map, store, "map " + map},              // another name of the same file
        {missing, scratch.path("maps/new.map"), store, "map " + scratch.path("maps/new.map")}, // still to be made
        {store, map, store, "best times " + store},
        {scratch.path("data/../data/best-times"), map, store, "best times " + store},
        {scratch.path("hard times"), map, store, "best times " + store},
        {store, map, scratch.path("times link"), "best times " + scratch.path("times link")},
        {no_store, map, scratch.path("data/./none"), "best times " + scratch.path("data/./none")}, // none yet
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(record_open(c.target.c_str(), c.map.c_str(), c.store, error)) << c.target;
        EXPECT_EQ(error, "--record " + c.target + ": the same file as the " + c.refused);
    }
    EXPECT_EQ(bytes_of(map), "the map");
    EXPECT_EQ(bytes_of(store), "the best times");
    EXPECT_EQ(names_in(scratch.path("map")), std::vector<std::string>{"0.map"});
    EXPECT_EQ(names_in(scratch.path("data")), std::vector<std::string>{"best-times"});

    const std::string longest = scratch.path(std::string(250, 'k'));
    std::string error;
    ASSERT_TRUE(record_open(longest.c_str(), map.c_str(), store, error)) << error;
    record_step(1, 1);
    ASSERT_TRUE(record_close(error)) << error;
    EXPECT_NE(bytes_of(longest).find("\n1 1 z\n"), std::string::npos);
}

// A temporary file deleted during the game: the end says so, and names no
// file that is not there.
TEST_F(RecordTest, TemporaryFileDeletedDuringTheGame)
{
    std::string error;
    const std::string target = scratch.path("r.keys");
    ASSERT_TRUE(record_open(target.c_str(), "m", "", error)) << error;
    for (const std::string& name : names_in(scratch.dir))
        ASSERT_EQ(unlink(scratch.path(name).c_str()), 0);
    record_step(1, 1);
    EXPECT_FALSE(record_close(error));
    EXPECT_EQ(error.rfind("cannot write the recording " + target + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("is gone"), std::string::npos) << error;
    EXPECT_EQ(error.find("written so far are in"), std::string::npos) << error;
    EXPECT_TRUE(names_in(scratch.dir).empty());
}

TEST_F(RecordTest, AbandonedRecordingLeavesNothing)
{
    std::ofstream(scratch.path("kept.keys")) << "1 2 z\n";
    std::string error;
    ASSERT_TRUE(record_open(scratch.path("kept.keys").c_str(), "m", "", error)) << error;
    record_step(1, 1);
    record_abandon();
    EXPECT_EQ(names_in(scratch.dir), std::vector<std::string>{"kept.keys"});
    EXPECT_EQ(bytes_of(scratch.path("kept.keys")), "1 2 z\n");
}

// The recording's file is not handed on to programs the game starts (the map
// tool of --data-map): its descriptor closes on exec.
TEST_F(RecordTest, FileNotInheritedByProgramsStarted)
{
    std::string error;
    ASSERT_TRUE(record_open(scratch.path("r.keys").c_str(), "m", "", error)) << error;
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (ec || target.rfind(scratch.path(".r.keys.tmp-"), 0) != 0)
            continue;
        ++found;
        const int flags = fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        EXPECT_TRUE(flags >= 0 && (flags & FD_CLOEXEC)) << target;
    }
    EXPECT_EQ(found, 1) << "one descriptor open on the temporary file";
    record_abandon();
}
