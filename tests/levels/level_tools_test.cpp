// The tools' levels: vantor-map levels, level-run and generate --level, and
// vantor-replay --level, their lines and exit codes, good and bad arguments.
#include "levels/levels.h"

#include "generator/map_file.h"
#include "world/map.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the built tools through the shell and holds their exit status, output and messages against
// text put together from the level functions linked into the test itself, so the expectations
// follow the level table as it grows. The run method sends both streams to files in the scratch
// directory and reads them back; each call overwrites them, so a test takes what it needs from
// that same call. Across the tests, status 0 means done, 1 a level without a run, and 2 a refused
// argument or recording.
struct LevelToolsTest : ::testing::Test {
    scratch_dir scratch{"level-tools"};

    // Runs tool with args through sh; its exit status, stdout and stderr.
    int run(const char* tool, const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
    {
        // args goes in unquoted so that the shell splits it into words; a path with a space in it
        // would fall apart. The timeout ends a tool that hangs, which then shows up as a wrong
        // exit status.
        const std::string cmd = std::string("timeout 120 ") + tool + " " + args + " >" + scratch.path("out") + " 2>" +
                                scratch.path("err");
        const int status = std::system(cmd.c_str());
        if (out)
            *out = bytes_of(scratch.path("out"));
        if (err)
            *err = bytes_of(scratch.path("err"));
        // system returns a wait status, not an exit code, so it must be decoded; -1 stands for an
        // abnormal end and matches no status the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(LevelToolsTest, LevelsListsEveryLevelALine)
{
    std::string out;
    ASSERT_EQ(run(VANTOR_MAP_TOOL, "levels", &out), 0);
    std::string want;
    for (int n = 1; n <= level_count; ++n) {
        const level_recipe& r = level_recipes[n - 1];
        const long long par = level_par(n);
        want += std::to_string(n) + " \"" + r.name + "\" " + (par < 0 ? "-" : std::to_string(par)) + " " +
                std::to_string(r.vantors) + " " + std::to_string(r.base_count) + "\n";
    }
    EXPECT_EQ(out, want);
}

TEST_F(LevelToolsTest, BadLevelsAndArgumentsAreRefused)
{
    const std::string past = std::to_string(level_count + 1), none = no_such_level(level_count + 1);
    const std::string map = VANTOR_MAP_TOOL, replay = VANTOR_REPLAY;
    const std::string usage = " (vantor-map --help for usage)\n", replay_usage = " (vantor-replay --help for usage)\n";
    const struct {
        // A reference, so the strings map and replay above must live as long as the array.
        const std::string& tool;
        std::string args;
        std::string err;
    } cases[] = {
        {map, "level-run " + past, "vantor-map: level-run: " + none + usage},
        {map, "level-run 0", "vantor-map: level-run: a level's number from 1 to " + std::to_string(level_count) +
                                 ", not '0'" + usage},
        {map, "level-run", "vantor-map: level-run wants a level's number" + usage},
        {map, "level-run 1 -o -", "vantor-map: -o '-': writes a file, not standard output (./- names a file called -)" +
                                      usage},
        {map, "generate --level " + past, "vantor-map: --level: " + none + usage},
        {map, "generate --level x", "vantor-map: --level: a level's number from 1 to " + std::to_string(level_count) +
                                        ", not 'x'" + usage},
        {map, "generate --level 1 --seed 4", "vantor-map: --level makes its cave from its own recipe: it takes no --seed" +
                                                 usage},
        {map, "generate --level 1 --vantors 4",
         "vantor-map: --level makes its cave from its own recipe: it takes no --vantors" + usage},
        {map, "levels 1", "vantor-map: levels takes no argument: '1'" + usage},
        {map, "levels -o x", "vantor-map: levels takes no -o: 'x'" + usage},
        {replay, "--level " + past, "vantor-replay: --level: " + none + replay_usage},
        {replay, "--level 1 --map m.map", "vantor-replay: --level makes its map in memory: it takes no --map" +
                                              replay_usage},
        {replay, "--level", "vantor-replay: --level needs a value" + replay_usage},
    };
    // The whole of stderr is compared, so each refusal must be exactly one line, with nothing on
    // stdout. Note the two kinds of bad number: 0 and x are not accepted as a level's number at
    // all, while level_count + 1 is read as a number and then refused as a level that does not
    // exist.
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(run(c.tool.c_str(), c.args, &out, &err), 2) << c.args;
        EXPECT_EQ(err, c.err) << c.args;
        EXPECT_EQ(out, "") << c.args;
    }
}

TEST_F(LevelToolsTest, LevelRunWritesTheRunOrSaysThereIsNone)
{
    for (int n = 1; n <= level_count; ++n) {
        const std::string target = scratch.path("runs/" + std::to_string(n) + ".keys");
        std::string err;
        const int status = run(VANTOR_MAP_TOOL, "level-run " + std::to_string(n) + " -o " + target, nullptr, &err);
        // The linked-in table decides which outcome to expect, so the test holds whether or not a
        // level has a run.
        if (!level_run(n)) {
            // Status 1 and not 2: the arguments are good, there is just nothing to write.
            EXPECT_EQ(status, 1) << n;
            EXPECT_EQ(err, "vantor-map: level " + std::to_string(n) + " has no proven run in this build\n");
            EXPECT_EQ(kind(target), '-') << "nothing written for level " << n;
            continue;
        }
        EXPECT_EQ(status, 0) << n << ": " << err;
        EXPECT_EQ(bytes_of(target), level_run(n));
        // The confirmation goes to stderr even on success.
        EXPECT_EQ(err, "vantor-map: " + target + ": level " + std::to_string(n) + "'s run, " +
                           std::to_string(level_par(n)) + " steps\n");
    }
}

TEST_F(LevelToolsTest, GenerateLevelWritesTheLevelsMapAndSaysItsBasesAreNotInIt)
{
    // Falls back to level 1 where the table holds just one level.
    const int n = level_count >= 2 ? 2 : 1;
    const level_recipe& r = level_recipes[n - 1];
    const std::string target = scratch.path("maps/level.map");
    std::string err;
    ASSERT_EQ(run(VANTOR_MAP_TOOL, "generate --level " + std::to_string(n) + " --threads 2 -o " + target, nullptr, &err),
              0)
        << err;
    // The verb follows the count: 1 gives "1 enemy base is", 3 gives "3 enemy bases are".
    const std::string bases = std::to_string(r.base_count) + " enemy base" + (r.base_count == 1 ? " is" : "s are");
    EXPECT_NE(err.find("the level's " + bases + " not in the file"), std::string::npos) << err;
    // rfind with position 0 can match only at the very start, so this is a prefix check; what
    // follows the name in the message is left open.
    EXPECT_EQ(err.rfind("vantor-map: " + target + " (level " + std::to_string(n) + ", \"" + r.name + "\", ", 0), 0u)
        << err;
    // The file is the map made in memory, its tables as the level's.
    std::unique_ptr<unsigned char[]> grid(new unsigned char[map_file_bytes]);
    std::string error;
    // Made with one thread while the tool used two, so the comparison below also relies on the
    // thread count not changing the map.
    ASSERT_TRUE(make_level_map(n, grid.get(), 1, [](const char*) {}, error)) << error;
    // Must come after make_level_map, since the tables it puts into the buffer are the ones that
    // build left. This is also why the buffer has map_file_bytes and not just map_cells.
    fill_map_file_tables(grid.get());
    const std::string written = bytes_of(target);
    // Checked first, so that a file cut short is reported by its size.
    ASSERT_EQ(written.size(), map_file_bytes);
    EXPECT_TRUE(written.compare(0, map_file_bytes, reinterpret_cast<const char*>(grid.get()), map_file_bytes) == 0);
}

// A level's recording replays on its level; on another, or with a digest
// the level no longer has, or without --level, it is refused with one line.
TEST_F(LevelToolsTest, ReplayRefusesARecordingOfAnotherLevelOrDigest)
{
    std::string out;
    // Zero steps must already succeed, which shows that the level starts before any recording
    // comes into play.
    ASSERT_EQ(run(VANTOR_REPLAY, "--level 1 --frames 0 --trace -", &out), 0);
    // The digest the replay's level has, taken from a trace-less run of a
    // recording with a wrong digest, whose refusal names the level's.
    const auto keys = [&](int level, const std::string& digest) {
        // Level and digest are both in the name, so the scripts made below do not overwrite one
        // another.
        const std::string path = scratch.path("l" + std::to_string(level) + "-" + digest + ".keys");
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before a tool reads it.
        std::ofstream(path) << level_recording_head(level, digest, path) << "1 30 z\n# 30 steps\n";
        return path;
    };
    const std::string wrong = keys(1, "0123456789abcdef");
    std::string err;
    ASSERT_EQ(run(VANTOR_REPLAY, "--level 1 --frames 30 --keys " + wrong, nullptr, &err), 2);
    const std::string mark = "; level 1 is now ";
    ASSERT_NE(err.find(mark), std::string::npos) << err;
    // Takes the 16 characters after the mark. The comparison of the full line below expects a
    // newline right after them, so a digest of another length would fail there.
    const std::string digest = err.substr(err.find(mark) + mark.size(), 16);
    EXPECT_EQ(err, "vantor-replay: the key script " + wrong + " is a recording of level 1 with digest 0123456789abcdef" +
                       mark + digest + "\n");
    const std::string right = keys(1, digest);
    // The same script with only the digest exchanged now replays, so the digest alone was the
    // reason for the refusal.
    EXPECT_EQ(run(VANTOR_REPLAY, "--level 1 --frames 30 --keys " + right, nullptr, &err), 0) << err;
    const int other = level_count >= 2 ? 2 : 1;
    // With a single level there is no other one to try; otherwise other is 2, the number written
    // out below.
    if (other != 1) {
        EXPECT_EQ(run(VANTOR_REPLAY, "--level 2 --frames 30 --keys " + right, nullptr, &err), 2);
        EXPECT_EQ(err, "vantor-replay: the key script " + right + " is a recording of level 1, not of level 2\n");
    }
    // Without --level the recording is refused as well, and the message names the option that
    // would replay it.
    EXPECT_EQ(run(VANTOR_REPLAY, "--frames 30 --keys " + right, nullptr, &err), 2);
    EXPECT_EQ(err, "vantor-replay: the key script " + right + " is a recording of level 1; replay it with --level 1\n");
    // A level this build does not have: no --level would replay it.
    const std::string missing = keys(level_count + 1, digest);
    // The refusal must read the same with and without --level; the option starts with a space
    // because it is appended straight to the path.
    for (const std::string level : {"", " --level 1"}) {
        EXPECT_EQ(run(VANTOR_REPLAY, "--frames 30 --keys " + missing + level, nullptr, &err), 2) << level;
        EXPECT_EQ(err, "vantor-replay: the key script " + missing + " is a recording of level " +
                           std::to_string(level_count + 1) + ": " + no_such_level(level_count + 1) + "\n")
            << level;
    }
}

} // namespace
