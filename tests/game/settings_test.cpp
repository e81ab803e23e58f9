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
        // A file Notepad saved as UTF-8 opens with a byte order mark: its first line is read as the
        // others, and its lines keep their numbers; a mark anywhere else is a part of its line.
        {"\xef\xbb\xbfthrust = space\r\nfire = up\r\n", {"space", "comma", "period", "up", "f2", "esc", "p", "m", "f1"},
         {}},
        {"\xef\xbb\xbfjump = j\nfire = hyper\n", defaults,
         {"keys:1: unknown action \"jump\"", "keys:2: unknown key \"hyper\""}},
        {"\xef\xbb\xbf\xef\xbb\xbfthrust = space\nthrust = up\n\xef\xbb\xbf" "fire = j\n",
         {"up", "comma", "period", "x", "f2", "esc", "p", "m", "f1"},
         {"keys:1: unknown action \"\\xef\\xbb\\xbfthrust\"", "keys:3: unknown action \"\\xef\\xbb\\xbffire\""}},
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

// A byte that is not printable ASCII is shown as \xNN in a problem, and a
// NUL inside a word makes it another word than the name before the NUL.
TEST(KeySettings, OddBytesAreShownEscapedAndNamesTakenWhole)
{
    const std::vector<std::string> defaults = {"z", "comma", "period", "x", "f2", "esc", "p", "m", "f1"};
    const struct {
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {std::string("thrust = space\0junk\n", 20), {"keys:1: unknown key \"space\\x00junk\""}},
        {std::string("fire = x\nthrust\0 = space\n", 25), {"keys:2: unknown action \"thrust\\x00\""}},
        {"\x1b[2J\x1b]0;title\x07\n", {"keys:1: expected ACTION = KEY, not \"\\x1b[2J\\x1b]0;title\\x07\""}},
        {"thrust = sp\\ace\r\nfire = \xc3\xa9\n",
         {"keys:1: unknown key \"sp\\x5cace\"", "keys:2: unknown key \"\\xc3\\xa9\""}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        apply_key_settings(c.text, "keys", problems);
        EXPECT_EQ(keys_now(), defaults) << c.text;
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

// However many lines are bad, the first 20 are reported and then one line
// for the rest, in the order of the file; the good lines still count.
TEST(KeySettings, BadLinesAreReportedUpToTwenty)
{
    std::string text = "thrust = x\n";
    for (int i = 0; i < 32000; ++i)
        text += i % 2 ? "\x1b[31mjunk\n" : "fire = q\x07\n";
    text += "fire = comma\n"; // the key of turn-left: bad too
    std::vector<std::string> problems;
    apply_key_settings(text, "keys", problems);
    ASSERT_EQ(problems.size(), 22u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(problems[i], i % 2 ? "keys:" + std::to_string(i + 2) + ": expected ACTION = KEY, not \"\\x1b[31mjunk\""
                                     : "keys:" + std::to_string(i + 2) + ": unknown key \"q\\x07\"");
    EXPECT_EQ(problems[20], "keys: and 31981 more bad lines, also left out");
    EXPECT_EQ(problems[21], "keys: fire has no key: its own, x, is another action's");
    EXPECT_EQ(keys_now(), (std::vector<std::string>{"x", "comma", "period", "-", "f2", "esc", "p", "m", "f1"}));

    // 20 bad lines are all shown, with no line for more.
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += "bad\n";
    problems.clear();
    apply_key_settings(twenty, "keys", problems);
    ASSERT_EQ(problems.size(), 20u);
    EXPECT_EQ(problems.back(), "keys:20: expected ACTION = KEY, not \"bad\"");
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
