// The key script's changes: the keys of every step as the ranges give them,
// and a lookup whose time per step does not grow with the script.
#include "platform/headless.h"
#include "platform/platform.h"
#include "common/key_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

const struct {
    const char* name;
    int vk;
} named_keys[] = {{"z", VK_Z}, {"comma", VK_OEM_COMMA}, {"period", VK_OEM_PERIOD},
                  {"x", VK_X}, {"f2", VK_F2},           {"esc", VK_ESCAPE}};

struct range {
    long long from, to;
    int key; // index into named_keys
};

// The script text of the ranges, one line each.
std::string script_of(const std::vector<range>& ranges)
{
    std::string text;
    for (const range& r : ranges)
        text += std::to_string(r.from) + " " + std::to_string(r.to) + " " + named_keys[r.key].name + "\n";
    return text;
}

// Overlapping, nested, touching and single-step ranges of every key, the
// keys of each step compared with a scan of all the ranges.
TEST(KeyScript, EveryStepHoldsExactlyTheKeysOfItsRanges)
{
    std::mt19937 random(11);
    std::vector<range> ranges = {{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {4, 9, 1}, {10, 12, 1}, {5, 5, 5}};
    for (int i = 0; i < 300; ++i) {
        const long long from = 1 + static_cast<long long>(random() % 400);
        const long long length = random() % 3 == 0 ? 0 : static_cast<long long>(random() % 60);
        ranges.push_back({from, from + length, static_cast<int>(random() % 6)});
    }
    ranges.push_back({390, key_last_step, 3}); // held to the end of any run
    key_script script;
    std::string error;
    ASSERT_TRUE(parse_key_script(script_of(ranges), "test", script, error)) << error;
    for (long long step = 1; step <= 500; ++step) {
        press_keys_for_step(script, step);
        for (int k = 0; k < 6; ++k) {
            bool held = false;
            for (const range& r : ranges)
                held |= r.key == k && step >= r.from && step <= r.to;
            ASSERT_EQ(platform_key_down(named_keys[k].vk) != 0, held) << named_keys[k].name << " at step " << step;
        }
    }
}

// Scripts far longer than the reader holds unfolded, dense (every key held
// nearly always) and sparse (keys changing at a hundred thousand steps),
// lines of several keys (some twice) and ranges to the end of any run: every
// step's keys against counts of the ranges over each step; and the last
// step a key is held.
TEST(KeyScript, LongScriptsHoldTheKeysOfEveryStep)
{
    const struct {
        int lines;
        long long last; // no range ends past it but those to the end of any run
    } cases[] = {{1, 20000}, {1000, 20000}, {300000, 20000}, {60000, 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        std::mt19937 random(static_cast<unsigned>(c.lines));
        const int lines = c.lines;
        const long long last = c.last;
        // For each key and step: the ranges begun there minus those ended.
        std::vector<std::vector<int>> starts(6, std::vector<int>(static_cast<std::size_t>(last) + 2));
        std::string text;
        long long latest = 0;
        bool to_the_end = false;
        for (int i = 0; i < lines; ++i) {
            const long long from = 1 + static_cast<long long>(random() % last);
            const bool forever = random() % 5000 == 0;
            const long long to = forever ? key_last_step : std::min(last, from + static_cast<long long>(random() % 20));
            text += std::to_string(from) + " " + std::to_string(to);
            unsigned keys = 0;
            for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
                const int k = static_cast<int>(random() % 6);
                text += std::string(" ") + named_keys[k].name;
                keys |= 1u << k;
            }
            text += random() % 2 ? "\n" : "  # a comment\n";
            for (int k = 0; k < 6; ++k)
                if (keys & (1u << k)) {
                    ++starts[k][from];
                    if (!forever)
                        --starts[k][to + 1];
                }
            latest = std::max(latest, to);
            to_the_end |= forever;
        }
        key_script script;
        std::string error;
        ASSERT_TRUE(parse_key_script(text, "test", script, error)) << error;
        EXPECT_EQ(last_held_step(script), to_the_end ? key_last_step : latest);
        std::vector<int> holds(6);
        int wrong = 0;
        for (long long step = 1; step <= last + 1; ++step) {
            press_keys_for_step(script, step);
            for (int k = 0; k < 6; ++k) {
                holds[k] += starts[k][step];
                wrong += (platform_key_down(named_keys[k].vk) != 0) != (holds[k] > 0);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    key_script none;
    std::string error;
    ASSERT_TRUE(parse_key_script("# nothing held\n", "test", none, error)) << error;
    EXPECT_EQ(last_held_step(none), 0);
}

// 700,000 ranges over 10,000 steps: a scan of every range on every step took
// half a minute; walking the sorted changes takes a few milliseconds.
TEST(KeyScript, LookupTimeDoesNotGrowWithTheScript)
{
    std::mt19937 random(5);
    std::vector<range> ranges;
    for (int i = 0; i < 700000; ++i) {
        const long long from = 1 + static_cast<long long>(random() % 10000);
        ranges.push_back({from, from + static_cast<long long>(random() % 5), static_cast<int>(random() % 6)});
    }
    key_script script;
    std::string error;
    ASSERT_TRUE(parse_key_script(script_of(ranges), "test", script, error)) << error;
    const auto t0 = std::chrono::steady_clock::now();
    long long held = 0;
    for (long long step = 1; step <= 10000; ++step) {
        press_keys_for_step(script, step);
        held += platform_key_down(VK_Z);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GT(held, 9000) << "z is held on nearly every step";
    EXPECT_LT(seconds, 2.0);
}

} // namespace
