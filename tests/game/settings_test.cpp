// The keys file: which lines change which action's key, and how every other
// line is reported and left out; the keys file's place; the names shared by
// the key scripts and the keys file.
#include "common/actions.h"
#include "common/key_names.h"
#include "common/settings.h"
#include "game/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The keys as names, in the actions' order.
static std::vector<std::string> keys_now()
{
    std::vector<std::string> names;
    for (int a = 0; a < action_count; ++a) {
        const key_name* k = key_by_vk(action_key[a]);
        names.push_back(k ? k->name : "-");
    }
    return names;
}

TEST(KeySettings, LinesAndTheirProblems)
{
    const std::vector<std::string> defaults = {"z", "comma", "period", "x", "f2", "esc", "p", "m", "f1"};
    struct {
        const char* text;
        std::vector<std::string> keys;
        std::vector<std::string> problems;
    } cases[] = {
        {"", defaults, {}},
        {"# only a comment\n\n   \n", defaults, {}},
        {"thrust = space\n", {"space", "comma", "period", "x", "f2", "esc", "p", "m", "f1"}, {}},
        {"  Turn-left=A\nturn-right = d # the other way\n", {"z", "comma", "d", "x", "f2", "esc", "p", "m", "f1"},
         {"keys:1: unknown action \"Turn-left\""}},
        {"turn-left = A\nturn-right = d # the other way\n", {"z", "a", "d", "x", "f2", "esc", "p", "m", "f1"}, {}},
        // A swap: each key is free once the file moves its action away.
        {"thrust = x\nfire = z\n", {"x", "comma", "period", "z", "f2", "esc", "p", "m", "f1"}, {}},
        {"fire = z\n", defaults, {"keys:1: z is the key of thrust already"}},
        {"thrust = up\nfire = up\n", {"up", "comma", "period", "x", "f2", "esc", "p", "m", "f1"},
         {"keys:2: up is the key of thrust already"}},
        {"thrust = up\nthrust = down\n", {"up", "comma", "period", "x", "f2", "esc", "p", "m", "f1"},
         {"keys:2: thrust has its key already"}},
        {"thrust up\njump = j\nfire = hyper\n= x\n", defaults,
         {"keys:1: expected ACTION = KEY, not \"thrust up\"", "keys:2: unknown action \"jump\"",
          "keys:3: unknown key \"hyper\"", "keys:4: unknown action \"\""}},
        // Its line left out, fire keeps x but thrust has taken it: fire has none.
        {"thrust = x\nfire = comma\n", {"x", "comma", "period", "-", "f2", "esc", "p", "m", "f1"},
         {"keys:2: comma is the key of turn-left already", "keys: fire has no key: its own, x, is another action's"}},
        {"pause = pause\nmute = f9\ncontrols = h\nquit = q\nnew-game = n\n",
         {"z", "comma", "period", "x", "n", "q", "pause", "f9", "h"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        apply_key_settings(c.text, "keys", problems);
        EXPECT_EQ(keys_now(), c.keys) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
    std::vector<std::string> problems;
    apply_key_settings("", "keys", problems); // the defaults again for the tests after
}

TEST(KeySettings, FilePlace)
{
    EXPECT_EQ(keys_file_path("/cfg", "/home/p"), "/cfg/vantor/keys");
    EXPECT_EQ(keys_file_path("", "/home/p"), "/home/p/.config/vantor/keys");
    EXPECT_EQ(keys_file_path("relative", "/home/p"), "/home/p/.config/vantor/keys");
    EXPECT_EQ(keys_file_path(nullptr, "/home/p"), "/home/p/.config/vantor/keys");
    EXPECT_EQ(keys_file_path(nullptr, nullptr), "");
}

// Each game key has one name: a key script's is the keys file's, of the same key.
TEST(KeySettings, GameKeysNamedAsInTheTable)
{
    for (const game_key& k : game_keys) {
        const key_name* named = key_by_name(k.name);
        ASSERT_NE(named, nullptr) << k.name;
        EXPECT_EQ(named->vk, k.vk) << k.name;
    }
    for (int a = 0; a < action_count; ++a)
        EXPECT_NE(key_by_vk(actions[a].default_vk), nullptr) << actions[a].name;
}
