// The run finder (tools/level_runs) as make level-runs runs it: it finds the
// tree's runs again, byte for byte, for the first levels (the search is
// deterministic), writes them as the level's recording, tells the par, and
// refuses a level that does not exist and bad arguments with exit 2.
#include "levels/levels.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct FinderTest : ::testing::Test {
    scratch_dir scratch{"level-finder"};

    // Runs the finder with args through sh; its exit status, stdout and stderr.
    int run(const std::string& args, std::string& out, std::string& err)
    {
        const std::string cmd = std::string("timeout 120 ") + LEVEL_RUNS_TOOL + " " + args + " >" +
                                scratch.path("out") + " 2>" + scratch.path("err");
        const int status = std::system(cmd.c_str());
        out = bytes_of(scratch.path("out"));
        err = bytes_of(scratch.path("err"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(FinderTest, FindsTheTreesRunsOfTheFirstLevelsAgain)
{
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const std::string file = scratch.path("run.keys");
        std::string out, err;
        ASSERT_EQ(run(std::to_string(n) + " -o " + file, out, err), 0) << err;
        ASSERT_NE(level_run(n), nullptr);
        EXPECT_EQ(bytes_of(file), level_run(n))
            << "the finder finds another run than levels/runs/ holds: run make level-runs";
        const std::string head = "level " + std::to_string(n) + ": par " + std::to_string(level_par(n)) + ", searched ";
        EXPECT_EQ(out.rfind(head, 0), 0u) << out;
        EXPECT_EQ(err, "");
    }
}

TEST_F(FinderTest, TellsTheLevelsAndRefusesBadArguments)
{
    std::string out, err;
    ASSERT_EQ(run("--count", out, err), 0);
    EXPECT_EQ(out, std::to_string(level_count) + "\n");

    const std::string file = scratch.path("never.keys");
    const std::string past = std::to_string(level_count + 1);
    const struct {
        std::string args, err;
    } cases[] = {
        {"0 -o " + file, "level-runs: " + no_such_level(0) + "\n"},
        {past + " -o " + file, "level-runs: " + no_such_level(level_count + 1) + "\n"},
        {"x -o " + file, "level-runs: a level's number from 1 to " + std::to_string(level_count) + ", not 'x'\n"},
        {"1", ""},
        {"1 " + file, ""},
        {"1 -o " + file + " -q", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args, out, err), 2);
        EXPECT_EQ(out, "");
        if (c.err.empty())
            EXPECT_EQ(err.rfind("usage: level-runs ", 0), 0u) << err;
        else
            EXPECT_EQ(err, c.err);
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

} // namespace
