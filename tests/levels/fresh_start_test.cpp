// Every start of a level is a fresh start: the level chosen after games of
// the game without options, after a game of another level, and restarted
// with F2 in the middle of its own game, runs step by step as vantor-replay
// --level runs it in a process of its own (a program start of the level):
// the same trace, tables, frames and sound.
#include "levels/levels.h"

#include "common/key_script.h"
#include "common/tables_image.h"
#include "game/start.h"
#include "game/state.h"
#include "game/sound.h"
#include "game/tick.h"
#include "math/trig.h"
#include "raster/frame.h"
#include "tools/replay/outputs.h"

#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int level = 2;
constexpr long long steps = 420;
const long long frame_steps[] = {1, 200, steps};
constexpr std::size_t sound_step_bytes = sound_step_samples * sizeof(int16_t);

// Thrust, fire, turns both ways and a long hold of the gun: the ship flies,
// shoots, and meets what lies near the start.
const char level_keys[] = "1 90 z\n"
                          "20 140 x\n"
                          "91 110 period\n"
                          "111 200 z x\n"
                          "150 170 comma\n"
                          "201 420 x\n"
                          "260 300 z comma\n";

// What a run left after each step: its trace lines and sound, and its
// tables and frame after the steps of frame_steps.
struct run_outputs {
    std::string trace, sound;
    std::vector<std::string> frames, tables;
};

// The script's first steps run here, on whatever state the run is in.
void play(const std::string& text, long long n, run_outputs* out = nullptr)
{
    key_script script;
    std::string error;
    ASSERT_TRUE(parse_key_script(text, "test keys", script, error)) << error;
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    for (long long step = 1; step <= n; ++step) {
        scripted_tick(script, step);
        if (!out)
            continue;
        write_trace_line(trace, step);
        out->sound.append(reinterpret_cast<const char*>(step_sound()), sound_step_bytes);
        for (long long at : frame_steps)
            if (at == step) {
                out->frames.emplace_back(reinterpret_cast<const char*>(frame_buffer), frame_bytes);
                const std::vector<unsigned char> image = tables_image();
                out->tables.emplace_back(image.begin(), image.end());
            }
    }
    const std::size_t size = static_cast<std::size_t>(std::ftell(trace));
    std::rewind(trace);
    std::string text_read(size, '\0');
    ASSERT_EQ(std::fread(&text_read[0], 1, size, trace), size);
    std::fclose(trace);
    if (out)
        out->trace = text_read;
}

struct FreshStartTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        static bool ready = false;
        if (!ready) {
            ASSERT_EQ(allocate_run_buffers(), nullptr);
            build_trig_tables();
            ready = true;
        }
    }

    scratch_dir scratch{"fresh-start-test"};

    // The program start of the level: vantor-replay --level in its own process.
    run_outputs program_start()
    {
        run_outputs out;
        const std::string keys = scratch.path("keys");
        std::ofstream(keys) << level_keys;
        std::string args = " --level " + std::to_string(level) + " --frames " + std::to_string(steps) + " --keys " +
                           keys + " --trace " + scratch.path("trace") + " --wav " + scratch.path("wav");
        for (long long at : frame_steps)
            args += " --frame " + std::to_string(at) + ":" + scratch.path("f" + std::to_string(at) + ".rgb") +
                    " --tables " + std::to_string(at) + ":" + scratch.path("t" + std::to_string(at));
        const std::string cmd = std::string("timeout 120 ") + VANTOR_REPLAY + args + " 2>" + scratch.path("err");
        const int status = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << bytes_of(scratch.path("err"));
        out.trace = bytes_of(scratch.path("trace"));
        const std::string wav = bytes_of(scratch.path("wav"));
        const std::size_t data = static_cast<std::size_t>(steps) * sound_step_bytes;
        EXPECT_GE(wav.size(), data);
        out.sound = wav.size() >= data ? wav.substr(wav.size() - data) : "";
        for (long long at : frame_steps) {
            out.frames.push_back(bytes_of(scratch.path("f" + std::to_string(at) + ".rgb")));
            out.tables.push_back(bytes_of(scratch.path("t" + std::to_string(at))));
        }
        return out;
    }

    static void expect_same(const run_outputs& want, const run_outputs& got, const char* after)
    {
        EXPECT_EQ(got.trace, want.trace) << after;
        EXPECT_TRUE(got.sound == want.sound) << after << ": the sound differs";
        ASSERT_EQ(got.frames.size(), want.frames.size()) << after;
        for (std::size_t k = 0; k < want.frames.size(); ++k) {
            EXPECT_TRUE(got.frames[k] == want.frames[k]) << after << ": the frame after step " << frame_steps[k];
            EXPECT_TRUE(got.tables[k] == want.tables[k]) << after << ": the tables after step " << frame_steps[k];
        }
    }
};

TEST_F(FreshStartTest, EveryStartOfALevelRunsAsItsProgramStart)
{
    const run_outputs want = program_start();
    ASSERT_FALSE(want.trace.empty());
    std::string error;
    const auto quiet = [](const char*) {};

    // Games of the game without options first (no map here: solid rock), a
    // new game among them, so the clocks, the generator and the sound have moved.
    start_run();
    play("1 50 z x\n30 30 f2\n31 80 x comma\n", 80);
    ASSERT_TRUE(choose_level(level, 0, quiet, error)) << error;
    run_outputs got;
    play(level_keys, steps, &got);
    expect_same(want, got, "chosen after games without a level");

    // The level played on, then F2 held in the middle of its game.
    play("1 150 z x\n151 151 x f2\n", 151);
    got = run_outputs{};
    play(level_keys, steps, &got);
    expect_same(want, got, "after F2 in the level's game");

    // Another level chosen and played, then this one again.
    ASSERT_TRUE(choose_level(1, 0, quiet, error)) << error;
    play("1 300 z x\n100 160 comma\n", 300);
    ASSERT_TRUE(choose_level(level, 0, quiet, error)) << error;
    got = run_outputs{};
    play(level_keys, steps, &got);
    expect_same(want, got, "chosen after another level");
    EXPECT_EQ(chosen_level(), level);
}

TEST_F(FreshStartTest, StartLevelIsTheStateOfTheFirstStart)
{
    std::string error;
    ASSERT_TRUE(choose_level(level, 0, [](const char*) {}, error)) << error;
    static run_snapshot first, again;
    save_run(first);
    play("1 200 z x\n90 120 comma\n", 200);
    save_run(again);
    ASSERT_FALSE(same_run(first, again)) << "the game must have moved";
    start_level();
    save_run(again);
    EXPECT_TRUE(same_run(first, again));
    EXPECT_EQ(frame_count, 0);
    EXPECT_EQ(fire_stamp, 0);
    EXPECT_EQ(random_state, 1u);
    EXPECT_EQ(ships[1].x, 510.0f);
    EXPECT_EQ(ships[1].hp, 10.0f);
    const level_recipe& r = level_recipes[level - 1];
    EXPECT_EQ(bases[1].active, 1);
    for (int b = 2; b < base_slots; ++b) {
        const bool in_play = b - 2 < r.base_count;
        EXPECT_EQ(bases[b].active, in_play ? 1 : 0) << "base " << b;
        if (in_play) {
            EXPECT_EQ(bases[b].x, static_cast<float>(r.bases[b - 2].x));
            EXPECT_EQ(bases[b].hp, static_cast<float>(r.bases[b - 2].hp));
            EXPECT_EQ(bases[b].hp_max, bases[b].hp);
        }
    }
}

} // namespace
