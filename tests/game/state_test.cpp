// The run snapshot: a restore brings back every global a frame step changes,
// and the comparison tells real differences from NaNs of another payload.
#include "game_fixture.h"

#include "game/state.h"

#include <cmath>
#include <cstring>

namespace {

using StateTest = GameTest;

// A float word with the given bits.
float from_bits(uint32_t bits)
{
    float f;
    // Copying the bytes keeps the bits as given; a cast would convert the number, turning
    // 0xFFC00000 into about 4.29e9 instead of a NaN.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST_F(StateTest, RestoreUndoesAWholeFrameStep)
{
    place_vantor(3, 400, 300);
    ships[1].x = ships[1].y = 320;
    set_script_key(VK_X, true);
    set_script_key(VK_Z, true);
    static run_snapshot before, after, again;
    save_run(before);
    frame_step();
    save_run(after);
    // Without this, a restore that did nothing would pass the checks below.
    ASSERT_FALSE(same_run(before, after)) << "the step must have changed something";
    restore_run(before);
    save_run(again);
    EXPECT_TRUE(same_run(before, again));
    // Stricter than same_run, which lets one NaN stand for another: here even a NaN's payload must
    // come back bit for bit.
    EXPECT_EQ(std::memcmp(&before, &again, sizeof before), 0);
    // Stepping again shows up state that steers the step but is missing from the snapshot: the
    // second result would then differ from the first.
    frame_step();
    save_run(again);
    EXPECT_TRUE(same_run(after, again)) << "the same step from the same state";
}

TEST_F(StateTest, ComparisonOfWords)
{
    static run_snapshot a, b;
    bullets[5].active = 1;
    bullets[5].y = from_bits(0xFFC00000u); // a NaN
    bullets[5].owner = -1;                  // an int word with a NaN's bits
    save_run(a);
    struct {
        const char* change;
        void (*apply)();
        // The answer expected of same_run. A NaN for a NaN passes only in a float word: owner
        // going from -1 to -2 (0xFFFFFFFF to 0xFFFFFFFE) must differ, though both are NaN
        // patterns. So must -0 and +0, which == calls equal.
        bool same;
    } cases[] = {
        {"nothing", [] {}, true},
        {"another NaN payload in a float word", [] { bullets[5].y = from_bits(0xFFC000FFu); }, true},
        {"a NaN's sign in a float word", [] { bullets[5].y = from_bits(0x7FC00000u); }, true},
        {"a number for a NaN", [] { bullets[5].y = 0.0f; }, false},
        {"-0 for +0", [] { ships[1].vx = -0.0f; }, false},
        {"an int word with another NaN pattern", [] { bullets[5].owner = -2; }, false},
        {"from_player", [] { bullets[5].from_player = 1; }, false},
        {"a vantor's active word", [] { vantors[7].active = 2; }, false},
        {"a base's hp", [] { bases[2].hp = 99.0f; }, false},
        {"a count", [] { bullet_count = 5; }, false},
        {"the camera", [] { map_sy = 3; }, false},
        {"frame_count", [] { frame_count = 1; }, false},
        {"the gun", [] { fire_stamp = 9; }, false},
        {"the generator", [] { random_state = 2; }, false},
        {"an awake flag", [] { vantor_awake[99] = 1; }, false},
    };
    for (const auto& c : cases) {
        // Each case starts from a again, so changes don't pile up and a difference comes from that
        // case alone.
        restore_run(a);
        c.apply();
        save_run(b);
        EXPECT_EQ(same_run(a, b), c.same) << c.change;
    }
}

} // namespace
