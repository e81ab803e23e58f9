// The input seam: the key and pad events the front-ends post, and what the
// game's polls, the pause, the mute presses and the controls make of them.
#include "common/actions.h"
#include "common/input.h"
#include "common/settings.h"
#include "common/watch.h"
#include "platform/platform.h"
#include "platform/script_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One thing done to the seam, or one thing read from it.
enum op {
    down,      // post_key(vk, place, down)
    repeat,    // post_key(vk, place, down, repeat)
    up,        // post_key(release at place)
    button,    // post_action(vk as the action, place, down)
    unbutton,  // post_action(release at place)
    pad,       // post_press(vk as the action)
    keys_gone, // post_release_keys
    forget,    // forget_taps
    poll,      // answer_key_down(vk) == expect
    paused,    // pause_on == expect
    mutes,     // take_mute_press true expect times, then false
    controls,  // controls_shown == expect
};
struct step {
    op what;
    int vk;
    int place;
    int expect;
};

// Nothing held, latched or counted; the default keys; the player's keys.
void start_afresh()
{
    post_release_keys();
    for (int place = key_places; place < input_places; ++place)
        post_action(-1, place, false, false);
    forget_taps();
    while (take_mute_press()) {
    }
    pause_on = false;
    take_keys_from(key_source::player);
    set_pad_reader(nullptr);
    set_keyboard_reader(nullptr);
    release_script_keys();
    std::vector<std::string> problems;
    apply_key_settings("", "keys", problems);
}

void run(const std::vector<step>& steps, const char* name)
{
    start_afresh();
    for (size_t k = 0; k < steps.size(); ++k) {
        const step& s = steps[k];
        const std::string at = std::string(name) + ", step " + std::to_string(k);
        switch (s.what) {
        case down:
            post_key(s.vk, s.place, true, false);
            break;
        case repeat:
            post_key(s.vk, s.place, true, true);
            break;
        case up:
            post_key(s.vk, s.place, false, false);
            break;
        case button:
            post_action(s.vk, s.place, true, false);
            break;
        case unbutton:
            post_action(s.vk, s.place, false, false);
            break;
        case pad:
            post_press(s.vk);
            break;
        case keys_gone:
            post_release_keys();
            break;
        case forget:
            forget_taps();
            break;
        case poll:
            EXPECT_EQ(answer_key_down(s.vk), s.expect) << at << ": key " << s.vk;
            break;
        case paused:
            EXPECT_EQ(pause_on, s.expect != 0) << at;
            break;
        case mutes: {
            int taken = 0;
            while (take_mute_press())
                ++taken;
            EXPECT_EQ(taken, s.expect) << at;
            break;
        }
        case controls:
            EXPECT_EQ(controls_shown, s.expect != 0) << at;
            break;
        }
    }
    start_afresh();
}

constexpr int P = 'P', M = 'M', F1 = 0x70, PAUSE_KEY = 0x13, SPACE = 0x20;
constexpr int page_button = key_places; // a place that is not the keyboard's

} // namespace

TEST(Input, PostedEventsAndWhatTheGameReads)
{
    struct {
        const char* name;
        std::vector<step> steps;
    } cases[] = {
        {"a tap between two polls reads down once",
         {{down, VK_X, 30, 0}, {up, VK_X, 30, 0}, {poll, VK_X, 0, 1}, {poll, VK_X, 0, 0}}},
        {"a held key reads down at every poll until its release",
         {{down, VK_Z, 40, 0}, {poll, VK_Z, 0, 1}, {poll, VK_Z, 0, 1}, {poll, VK_X, 0, 0},
          {up, 0, 40, 0}, {poll, VK_Z, 0, 0}}},
        {"two places holding the same key: the key is down until both let go",
         {{down, VK_Z, 40, 0}, {down, VK_Z, 41, 0}, {poll, VK_Z, 0, 1}, {up, 0, 40, 0}, {poll, VK_Z, 0, 1},
          {up, 0, 41, 0}, {poll, VK_Z, 0, 0}}},
        {"a release lets go by its place, whatever key the layout names there by then",
         {{down, VK_Z, 26, 0}, {poll, VK_Z, 0, 1}, {up, 'W', 26, 0}, {poll, VK_Z, 0, 0}}},
        {"a release at another place lets go of nothing",
         {{down, VK_Z, 26, 0}, {poll, VK_Z, 0, 1}, {up, VK_Z, 29, 0}, {poll, VK_Z, 0, 1}}},
        {"a repeat keeps the action its press took, whatever the layout names by then",
         {{down, VK_Z, 26, 0}, {repeat, VK_X, 26, 0}, {poll, VK_X, 0, 0}, {poll, VK_Z, 0, 1}}},
        {"keys the player has given no action do nothing",
         {{down, 'Q', 20, 0}, {up, 0, 20, 0}, {poll, VK_Z, 0, 0}, {poll, 'Q', 0, 0}}},
        {"losing the keyboard lets go of the keys but keeps a tap for its poll",
         {{down, VK_OEM_COMMA, 54, 0}, {keys_gone, 0, 0, 0}, {poll, VK_OEM_COMMA, 0, 1},
          {poll, VK_OEM_COMMA, 0, 0}}},
        {"forgotten taps read up",
         {{down, VK_F2, 59, 0}, {up, 0, 59, 0}, {forget, 0, 0, 0}, {poll, VK_F2, 0, 0}}},
        {"the pause switches at a press, never at its repeats",
         {{down, P, 19, 0}, {paused, 0, 0, 1}, {repeat, P, 19, 0}, {paused, 0, 0, 1}, {up, 0, 19, 0},
          {down, P, 19, 0}, {paused, 0, 0, 0}, {up, 0, 19, 0}}},
        {"the Pause key pauses as P does, and neither is a game key",
         {{down, PAUSE_KEY, 72, 0}, {paused, 0, 0, 1}, {up, 0, 72, 0}, {poll, P, 0, 0}, {poll, PAUSE_KEY, 0, 0}}},
        {"a repeat after the keyboard came back holds again but switches nothing",
         {{down, P, 19, 0}, {down, VK_Z, 29, 0}, {keys_gone, 0, 0, 0}, {repeat, P, 19, 0}, {repeat, VK_Z, 29, 0},
          {paused, 0, 0, 1}, {poll, VK_Z, 0, 1}, {poll, VK_Z, 0, 1}}},
        {"each mute press is counted once, its repeats not",
         {{down, M, 16, 0}, {repeat, M, 16, 0}, {repeat, M, 16, 0}, {up, 0, 16, 0}, {down, M, 16, 0},
          {up, 0, 16, 0}, {mutes, 0, 0, 2}, {mutes, 0, 0, 0}}},
        {"the controls show while their key is held",
         {{down, F1, 58, 0}, {controls, 0, 0, 1}, {repeat, F1, 58, 0}, {controls, 0, 0, 1}, {up, 0, 58, 0},
          {controls, 0, 0, 0}, {poll, F1, 0, 0}}},
        {"the controls go with the keyboard",
         {{down, F1, 58, 0}, {keys_gone, 0, 0, 0}, {controls, 0, 0, 0}}},
        {"the page's controls button keeps them on through the key's release and the keyboard's going",
         {{button, act_controls, page_button, 0}, {down, F1, 58, 0}, {up, 0, 58, 0}, {controls, 0, 0, 1},
          {keys_gone, 0, 0, 0}, {controls, 0, 0, 1}, {unbutton, 0, page_button, 0}, {controls, 0, 0, 0}}},
        {"a pad's press latches its game key, switches the pause, holds nothing",
         {{pad, act_fire, 0, 0}, {poll, VK_X, 0, 1}, {poll, VK_X, 0, 0}, {pad, act_pause, 0, 0},
          {paused, 0, 0, 1}, {pad, act_pause, 0, 0}, {paused, 0, 0, 0}, {pad, act_mute, 0, 0},
          {mutes, 0, 0, 1}}},
        {"places past the keyboard's and out of range",
         {{down, VK_Z, input_places, 0}, {down, VK_X, -1, 0}, {poll, VK_Z, 0, 0}, {poll, VK_X, 0, 0}}},
    };
    for (const auto& c : cases)
        run(c.steps, c.name);
}

// The keys file moves an action to another key: the key it names does the
// action, the old key nothing; what is held keeps its action till its release.
TEST(Input, KeysFileBindsTheKeys)
{
    start_afresh();
    std::vector<std::string> problems;
    apply_key_settings("thrust = space\npause = f1\ncontrols = p\n", "keys", problems);
    ASSERT_TRUE(problems.empty());
    post_key(VK_Z, 29, true, false);
    EXPECT_EQ(answer_key_down(VK_Z), 0) << "Z thrusts with thrust on Space";
    post_key(SPACE, 44, true, false);
    EXPECT_EQ(answer_key_down(VK_Z), 1) << "Space does not thrust";
    post_key(F1, 58, true, false);
    EXPECT_TRUE(pause_on) << "F1 does not pause";
    EXPECT_FALSE(controls_shown);
    post_key(P, 19, true, false);
    EXPECT_TRUE(controls_shown) << "P does not show the controls";
    EXPECT_TRUE(pause_on) << "P paused";
    // Given back while Space is held: the press keeps its thrust to its release.
    apply_key_settings("", "keys", problems);
    EXPECT_EQ(answer_key_down(VK_Z), 1);
    post_key(SPACE, 44, false, false);
    EXPECT_EQ(answer_key_down(VK_Z), 0);
    start_afresh();
}

// Whose keys answer: the player's, a script's alone, or a watched run's with
// the Esc of both; a pad's holds join the player's.
TEST(Input, KeySources)
{
    struct {
        key_source source;
        bool player_x, player_esc, script_z, script_esc;
        int x, z, esc;
    } cases[] = {
        {key_source::player, true, true, true, true, 1, 0, 1},
        {key_source::script, true, true, true, false, 0, 1, 0},
        {key_source::script, false, false, false, true, 0, 0, 1},
        {key_source::watched_in_page, true, false, true, false, 0, 1, 0},
        {key_source::watched_in_page, true, true, false, false, 0, 0, 1},
        {key_source::watched_in_page, false, false, false, true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        start_afresh();
        take_keys_from(c.source);
        if (c.player_x)
            post_key(VK_X, 45, true, false);
        if (c.player_esc)
            post_key(VK_ESCAPE, 1, true, false);
        set_script_key(VK_Z, c.script_z);
        set_script_key(VK_ESCAPE, c.script_esc);
        const int source = static_cast<int>(c.source);
        EXPECT_EQ(answer_key_down(VK_X), c.x) << "source " << source;
        EXPECT_EQ(answer_key_down(VK_Z), c.z) << "source " << source;
        EXPECT_EQ(answer_key_down(VK_ESCAPE), c.esc) << "source " << source;
    }
    start_afresh();
    set_pad_reader([](int vk) { return vk == VK_OEM_PERIOD; });
    EXPECT_EQ(answer_key_down(VK_OEM_PERIOD), 1) << "the pad's hold";
    EXPECT_EQ(answer_key_down(VK_OEM_COMMA), 0);
    take_keys_from(key_source::script);
    EXPECT_EQ(answer_key_down(VK_OEM_PERIOD), 0) << "a pad's hold in a script's run";
    start_afresh();
}

// Where the keyboard's own state is read (Windows), it alone holds the game
// keys: a place whose release never came (the first Shift let go while the
// other is held) holds nothing, a key down before any message is held, and
// the posted presses still latch, pause and show the controls.
static bool keyboard_fire = false;

TEST(Input, KeyboardReaderAloneHoldsTheGameKeys)
{
    start_afresh();
    std::vector<std::string> problems;
    apply_key_settings("fire = lshift\n", "keys", problems);
    ASSERT_TRUE(problems.empty());
    set_keyboard_reader([](int vk) { return vk == VK_X && keyboard_fire; });
    keyboard_fire = false;
    post_key(0xA0, 0x2A, true, false); // lshift down, its release never told
    EXPECT_EQ(answer_key_down(VK_X), 1) << "the press latched";
    EXPECT_EQ(answer_key_down(VK_X), 0) << "the place holds no game key once the keyboard says up";
    keyboard_fire = true;
    EXPECT_EQ(answer_key_down(VK_X), 1) << "the keyboard's own state holds it";
    keyboard_fire = false;
    post_key(0x50, 0x19, true, false); // P
    EXPECT_TRUE(pause_on) << "a posted press still switches the pause";
    post_key(0x70, 0x3B, true, false); // F1
    EXPECT_TRUE(controls_shown) << "a posted place still holds the controls";
    post_key(0, 0x3B, false, false);
    EXPECT_FALSE(controls_shown);
    set_keyboard_reader(nullptr);
    EXPECT_EQ(answer_key_down(VK_X), 1) << "without the reader the place holds it";
    start_afresh();
}

// A recording watched by --play: its script's keys answer, the player's are
// ignored but for Esc, which is the player's alone.
TEST(Input, WatchedRecordingButThePlayersEsc)
{
    const std::string recording = testing::TempDir() + "input_watched.keys";
    {
        std::ofstream out(recording);
        out << "1 5 z\n";
    }
    std::string map = recording, error; // any regular file stands for the map
    ASSERT_TRUE(watch_open(recording.c_str(), map, error)) << error;
    struct {
        bool player_x, player_esc, script_z, script_esc;
        int x, z, esc;
    } cases[] = {
        {true, false, true, false, 0, 1, 0},
        {true, true, false, false, 0, 0, 1},
        {false, false, false, true, 0, 0, 0},
        {false, true, true, true, 0, 1, 1},
    };
    for (const auto& c : cases) {
        start_afresh();
        if (c.player_x)
            post_key(VK_X, 45, true, false);
        if (c.player_esc)
            post_key(VK_ESCAPE, 1, true, false);
        set_script_key(VK_Z, c.script_z);
        set_script_key(VK_ESCAPE, c.script_esc);
        const int k = static_cast<int>(&c - cases);
        EXPECT_EQ(answer_key_down(VK_X), c.x) << "case " << k;
        EXPECT_EQ(answer_key_down(VK_Z), c.z) << "case " << k;
        EXPECT_EQ(answer_key_down(VK_ESCAPE), c.esc) << "case " << k;
    }
    start_afresh();
    std::remove(recording.c_str());
}
