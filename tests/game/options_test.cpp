// The game's command line: what each argument list gives, and which are refused.
#include "common/options.h"
#include "levels/levels.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

// The options a list must give, the defaults for what it leaves out.
static game_options given(present_request present = present_request::automatic, const std::string& map = "",
                           int scale = 1, bool fullscreen = false, const std::string& record = "", bool help = false,
                           bool version = false, bool data_map = false, const std::string& play = "")
{
    // Starts from a default-built game_options and overwrites just the fields that have a
    // parameter. Volume, level and scale_chosen keep their defaults here, so a test that cares
    // about them has to work out its own expected value.
    game_options o;
    // The parameters are positional, so a row that sets a late one spells out those before it:
    // expecting play to be "run.keys" means passing all eight earlier arguments, defaults
    // included.
    o.play = play;
    o.present = present;
    o.map = map;
    o.scale = scale;
    o.fullscreen = fullscreen;
    o.record = record;
    o.help = help;
    o.version = version;
    o.data_map = data_map;
    return o;
}

// Each row is parsed on its own. An accepted row has its options compared field by field, so a
// failure names the field that differs; a refused row is judged by its exact message alone.
TEST(Options, ArgumentLists)
{
    // PATH_MAX counts the closing null byte, so PATH_MAX - 1 characters is the longest name
    // accepted and PATH_MAX is the first one refused. Both strings are declared before the table
    // because its rows keep their c_str() pointers.
    const std::string long_name(PATH_MAX, 'm'), longest_name(PATH_MAX - 1, 'm');
    struct {
        // Plain pointers, not copies: they point to literals or to the two long names above, which
        // outlive the loop.
        std::vector<const char*> args;
        bool ok;
        // Read only when the row is accepted; the given() in a refused row just fills the place.
        game_options want;
        // Compared for accepted rows too, so a successful parse must leave the message empty.
        std::string error;
    } cases[] = {
        {{}, true, given(), ""},
        {{"--present", "gl"}, true, given(present_request::gl), ""},
        {{"--present", "surface"}, true, given(present_request::surface), ""},
        {{"--present", "gl", "--present", "surface"}, true, given(present_request::surface), ""}, // the last one counts
        {{"--present"}, false, given(), "--present needs a value"},
        {{"--present", "vulkan"}, false, given(), "--present takes gl or surface, not vulkan"},
        {{"--present", "GL"}, false, given(), "--present takes gl or surface, not GL"},
        {{"--presentgl"}, false, given(), "unknown argument --presentgl"},
        {{"map.map"}, false, given(), "unknown argument map.map"},
        {{"--map", "caves/7.map"}, true, given(present_request::automatic, "caves/7.map"), ""},
        {{"--map", "a.map", "--map", "b.map"}, true, given(present_request::automatic, "b.map"), ""},
        {{"--map"}, false, given(), "--map needs a value"},
        {{"--map", ""}, false, given(), "--map needs a file name, not an empty one"},
        {{"--map", longest_name.c_str()}, true, given(present_request::automatic, longest_name), ""},
        {{"--map", long_name.c_str()}, false, given(),
         "--map takes a path of at most " + std::to_string(PATH_MAX - 1) + " bytes"},
        {{"--scale", "1"}, true, given(present_request::automatic, "", 1), ""},
        {{"--scale", "2"}, true, given(present_request::automatic, "", 2), ""},
        {{"--scale", "8"}, true, given(present_request::automatic, "", 8), ""},
        {{"--scale", "0"}, false, given(), "--scale takes a whole number from 1 to 8, not 0"},
        {{"--scale", "9"}, false, given(), "--scale takes a whole number from 1 to 8, not 9"},
        {{"--scale", "02"}, false, given(), "--scale takes a whole number from 1 to 8, not 02"},
        {{"--scale", "2x"}, false, given(), "--scale takes a whole number from 1 to 8, not 2x"},
        {{"--scale", "-1"}, false, given(), "--scale takes a whole number from 1 to 8, not -1"},
        {{"--scale", ""}, false, given(), "--scale takes a whole number from 1 to 8, not "},
        {{"--scale"}, false, given(), "--scale needs a value"},
        {{"--volume", "0"}, true, given(), ""},
        {{"--volume", "100"}, true, given(), ""},
        {{"--volume", "101"}, false, given(), "--volume takes a whole number from 0 to 100, not 101"},
        {{"--volume", "-1"}, false, given(), "--volume takes a whole number from 0 to 100, not -1"},
        {{"--volume", "050"}, false, given(), "--volume takes a whole number from 0 to 100, not 050"},
        {{"--volume", "5%"}, false, given(), "--volume takes a whole number from 0 to 100, not 5%"},
        {{"--volume", ""}, false, given(), "--volume takes a whole number from 0 to 100, not "},
        {{"--volume"}, false, given(), "--volume needs a value"},
        {{"--fullscreen"}, true, given(present_request::automatic, "", 1, true), ""},
        {{"--fullscreen", "yes"}, false, given(), "unknown argument yes"},
        {{"--record", "bug.keys"}, true, given(present_request::automatic, "", 1, false, "bug.keys"), ""},
        {{"--record"}, false, given(), "--record needs a value"},
        {{"--record", ""}, false, given(), "--record needs a file name, not an empty one"},
        {{"--help"}, true, given(present_request::automatic, "", 1, false, "", true), ""},
        {{"--version"}, true, given(present_request::automatic, "", 1, false, "", false, true), ""},
        {{"--help", "--bogus"}, false, given(), "unknown argument --bogus"},
        {{"-h"}, true, given(present_request::automatic, "", 1, false, "", true), ""}, // as the tools take it
        {{"--data-map"}, true, given(present_request::automatic, "", 1, false, "", false, false, true), ""},
        {{"--data-map", "--scale", "2"}, true, given(present_request::automatic, "", 2, false, "", false, false, true), ""},
        {{"--data-map", "--map", "m"}, false, given(), "--map and --data-map name two maps: give one"},
        {{"--map", "m", "--data-map"}, false, given(), "--map and --data-map name two maps: give one"},
        {{"--data-map=yes"}, false, given(), "unknown argument --data-map=yes"},
        // Control characters shown as \xNN: the refusal stays one line, and
        // an escape sequence does not reach the terminal.
        {{"--bogus\n--map"}, false, given(), "unknown argument --bogus\\x0a--map"},
        {{"--present", "gl\x1b[2J"}, false, given(), "--present takes gl or surface, not gl\\x1b[2J"},
        {{"--scale", "2\r"}, false, given(), "--scale takes a whole number from 1 to 8, not 2\\x0d"},
        {{"--volume", "5\x7f"}, false, given(), "--volume takes a whole number from 0 to 100, not 5\\x7f"},
        {{"caf\xc3\xa9.map"}, false, given(), "unknown argument caf\xc3\xa9.map"},
        {{"--play", "run.keys", "--map", "m"}, true,
         given(present_request::automatic, "m", 1, false, "", false, false, false, "run.keys"), ""},
        {{"--play"}, false, given(), "--play needs a value"},
        {{"--play", ""}, false, given(), "--play needs a file name, not an empty one"},
        {{"--play", "a.keys", "--record", "b.keys"}, false, given(),
         "--play watches a recording and --record makes one: give one"},
        {{"--scale", "3", "--fullscreen", "--map", "m", "--record", "r", "--present", "gl"},
         true,
         given(present_request::gl, "m", 3, true, "r"),
         ""},
    };
    for (const auto& c : cases) {
        // The program's name takes argv[0], as in main, so {"--scale", "2"} is passed with a count
        // of 3. No null pointer closes the list, unlike main's argv: the end is known from the
        // count alone, which matters for rows such as {"--scale"} whose value is absent.
        std::vector<const char*> argv = {"vantor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Fresh options and message for each row, so a value set by one row cannot make a later
        // one pass.
        game_options options;
        std::string error;
        const bool ok = parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
        // The arguments joined for the failure message, each cut to 20 bytes so that the names of
        // about PATH_MAX bytes do not flood the output.
        std::string shown;
        for (const char* a : c.args)
            shown += std::string(a).substr(0, 20) + " ";
        EXPECT_EQ(ok, c.ok) << shown;
        EXPECT_EQ(error, c.error) << shown;
        // What a refused parse leaves in options is not checked, so nothing here promises that it
        // stays at the defaults.
        if (ok) {
            EXPECT_EQ(options.present, c.want.present) << shown;
            EXPECT_EQ(options.map, c.want.map) << shown;
            EXPECT_EQ(options.scale, c.want.scale) << shown;
            EXPECT_EQ(options.fullscreen, c.want.fullscreen) << shown;
            EXPECT_EQ(options.record, c.want.record) << shown;
            EXPECT_EQ(options.help, c.want.help) << shown;
            EXPECT_EQ(options.version, c.want.version) << shown;
            EXPECT_EQ(options.data_map, c.want.data_map) << shown;
            // The expected volume comes from the row itself, as given() has no parameter for it:
            // {"--volume", "0"} expects 0, and a row of another shape expects the default 100.
            // This works only while --volume stands alone in its accepted rows; one that joins it
            // with another option would wrongly expect 100 and needs this line changed.
            EXPECT_EQ(options.volume, c.args.size() == 2 && std::string(c.args[0]) == "--volume" ? std::atoi(c.args[1]) : 100)
                << shown;
            EXPECT_EQ(options.play, c.want.play) << shown;
            // Even --scale 1 is a choice: the Windows game's own scale then gives way.
            bool scale_given = false;
            // {"--scale", "1"} and an empty list both give scale 1, so only scale_chosen tells
            // them apart. The expectation is taken from the arguments instead of a column in the
            // table.
            for (const char* a : c.args)
                scale_given = scale_given || std::string(a) == "--scale";
            EXPECT_EQ(options.scale_chosen, scale_given) << shown;
        }
    }
}

// --level: a level that exists, alone or with what does not name a map.
TEST(Options, LevelArguments)
{
    // Built from level_count so that the bounds follow when levels are added: with 12 levels, last
    // would be "12" and past "13".
    const std::string last = std::to_string(level_count), past = std::to_string(level_count + 1);
    // The start shared by the refusals of a malformed or out-of-range number; the rows append the
    // value as it is shown. With an empty value the message simply ends after "not ".
    const std::string takes = "--level takes a level's number, a whole number from 1 to " + last + ", not ";
    // Two refusals are told apart here: a well-formed number up to 1000000 with no such level gets
    // "no level", while 1000001, 0 or text that is not a number gets the message in takes. The
    // rows hold as long as level_count stays below 1000000.
    struct {
        // Strings rather than pointers, since some arguments are built at run time from
        // level_count.
        std::vector<std::string> args;
        int level; // 0: refused with error
        std::string error;
    } cases[] = {
        {{"--level", "1"}, 1, ""},
        {{"--level", last}, level_count, ""},
        {{"--level", "1", "--level", last}, level_count, ""}, // the last one counts
        {{"--level", "1", "--record", "r.keys", "--scale", "2"}, 1, ""},
        {{"--level", "1", "--play", "r.keys"}, 1, ""},
        {{"--level", past}, 0, "--level: no level " + past + ": the levels are 1 to " + last},
        {{"--level", "1000000"}, 0, "--level: no level 1000000: the levels are 1 to " + last},
        {{"--level", "1000001"}, 0, takes + "1000001"},
        {{"--level", "0"}, 0, takes + "0"},
        {{"--level", "-1"}, 0, takes + "-1"},
        {{"--level", "1x"}, 0, takes + "1x"},
        {{"--level", ""}, 0, takes},
        {{"--level", "2\n"}, 0, takes + "2\\x0a"},
        {{"--level"}, 0, "--level needs a value"},
        {{"--level", "1", "--map", "m"}, 0, "--level makes its map in memory: it takes no --map"},
        {{"--map", "m", "--level", "1"}, 0, "--level makes its map in memory: it takes no --map"},
        {{"--level", "1", "--data-map"}, 0, "--level makes its map in memory: it takes no --data-map"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vantor"};
        // The pointers stay good for the parse because c refers to the table's own row, not to a
        // copy; looping by value over the strings would leave them dangling.
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        game_options options;
        std::string error;
        const bool ok = parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
        // Names at most the first two arguments. The row with --level alone has only one, so the
        // size is tested before args[1] is read.
        const std::string shown = c.args.size() > 1 ? c.args[0] + " " + c.args[1] : c.args[0];
        // Level 0 can stand for a refusal because the levels start at 1, so no accepted row needs
        // it as its value.
        EXPECT_EQ(ok, c.level != 0) << shown;
        EXPECT_EQ(error, c.error) << shown;
        if (ok) {
            EXPECT_EQ(options.level, c.level) << shown;
        }
    }
    // The value 0 means that no level was asked for. It cannot be confused with a choice, since
    // --level 0 is refused above.
    game_options plain;
    std::string error;
    const char* none[] = {"vantor"};
    ASSERT_TRUE(parse_options(1, none, plain, error));
    EXPECT_EQ(plain.level, 0) << "no level without --level";
}

// The help names every key, every option and where the map is read.
TEST(Options, HelpNamesKeysOptionsAndMap)
{
    // Each word is looked for anywhere in the text, so this shows that it is mentioned, not where.
    // The space after a single letter such as "Z " keeps it from matching the start of a longer
    // word.
    for (const char* word : {"Z ", "comma", "period", "X ", "F2", "F11", "Esc", "--map FILE", "--scale N",
                             "--fullscreen", "--data-map", "--record FILE", "--play FILE", "P, Pause", "--present gl|surface",
                             "--help", "--version", "--volume N", "M ",
                             "map/0.map", "Start", "Back", "stick"})
        EXPECT_NE(std::string(help_text).find(word), std::string::npos) << word;
    // rfind with position 0 can match only at the very start: it gives 0 when the help begins with
    // the usage and npos otherwise, even if the usage stands further down.
    EXPECT_EQ(std::string(help_text).rfind(usage_text, 0), 0u) << "the help starts with the usage";
}

// The Windows game's set: every option read as on the desktop.
TEST(Options, TheWindowsGameReadsTheDesktopsOptions)
{
    // These rows hold only success and message; the values read are checked once, after the loop.
    struct {
        std::vector<const char*> args;
        bool ok;
        std::string error;
    } cases[] = {
        {{"--map", "caves.map", "--present", "surface"}, true, ""},
        {{"--help"}, true, ""},
        {{"-h"}, true, ""},
        {{"--version"}, true, ""},
        {{"--scale", "2", "--fullscreen"}, true, ""},
        {{"--scale"}, false, "--scale needs a value"},
        {{"--scale", "9"}, false, "--scale takes a whole number from 1 to 8, not 9"},
        {{"--map", "m", "--record", "bug.keys"}, true, ""},
        {{"--data-map"}, true, ""},
        {{"--data-map", "--map", "m"}, false, "--map and --data-map name two maps: give one"},
        {{"--map"}, false, "--map needs a value"},
        {{"--bogus"}, false, "unknown argument --bogus"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vantor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        game_options options;
        std::string error;
        // The last argument is the set of options this game takes, as bits. The earlier tests
        // leave it out and get the default set.
        const bool ok = parse_options(static_cast<int>(argv.size()), argv.data(), options, error, windows_options);
        // The first argument is enough to name the row, and every row here has at least one; an
        // empty list, as in the desktop table, would make args[0] invalid.
        EXPECT_EQ(ok, c.ok) << c.args[0];
        EXPECT_EQ(error, c.error) << c.args[0];
    }
    // The loop would pass even if a value were accepted and then dropped, so one list is parsed
    // again to see that the map's name arrives in options.
    game_options options;
    std::string error;
    const char* argv[] = {"vantor", "--map", "caves.map"};
    ASSERT_TRUE(parse_options(3, argv, options, error, windows_options));
    EXPECT_EQ(options.map, "caves.map");
}

// The Windows help names what the Windows game takes and nothing it refuses.
TEST(Options, TheWindowsHelpNamesOnlyWhatTheWindowsGameTakes)
{
    const std::string help = windows_help_text;
    // The doubled backslashes are single ones in the text: the map's path is sought as Windows
    // writes it, and the loop below checks that the form with a slash is absent.
    for (const char* word : {"Z ", "comma", "period", "X ", "F2", "F11", "Esc", "--map FILE", "--scale N",
                             "--fullscreen", "--data-map", "%LOCALAPPDATA%\\Vantor", "--record FILE",
                             "--present gl|surface", "--help", "--version", "map\\0.map"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // Words that must not appear anywhere in the text, so even a passing mention of one fails the
    // test.
    for (const char* word : {"Gamepad", "map/0.map", "XDG"})
        EXPECT_EQ(help.find(word), std::string::npos) << word;
    EXPECT_EQ(help.rfind(windows_usage_text, 0), 0u) << "the help starts with the usage";
}

// Every name of the options table is read by parse_options, with a value
// where the table gives one, and refused by a game that does not take it.
TEST(Options, EveryNameOfTheTableIsRead)
{
    // Walks the table itself, so an option added there is tested without a new row here, provided
    // that the value chosen below suits it.
    for (std::size_t i = 0; i < game_option_count; ++i) {
        const option_entry& e = game_option_table[i];
        for (const char* name : {e.name, e.alias}) {
            // An entry without an alias has a null pointer there, which must not reach argv or a
            // std::string.
            if (!name)
                continue;
            std::vector<const char*> argv = {"vantor", name};
            // A null value means that the option takes none; it is turned into an empty string
            // first because a std::string cannot be built from null.
            const std::string words = e.value ? e.value : "";
            // Picks a value that the option should accept: from a list of words the first, so
            // "gl|surface" gives "gl"; for "N" the number 1, which lies within the ranges of both
            // --scale and --volume; otherwise a file name. No such file is made, so the parse has
            // to succeed without it. An option whose number may not be 1 would need a case of its
            // own.
            const std::string value = !e.value ? "" : e.value_is_words ? words.substr(0, words.find('|'))
                                                     : words == "N" ? "1" : "a.file";
            // argv keeps a pointer into value, so value has to live until both parses below are
            // done. An option without a value gets no extra argument, as even an empty one would
            // be read as an argument of its own.
            if (e.value)
                argv.push_back(value.c_str());
            game_options options;
            std::string error;
            // With the default set the option must be accepted, which also shows that the chosen
            // value is good, so the refusal that follows can only come from the missing bit.
            EXPECT_TRUE(parse_options(static_cast<int>(argv.size()), argv.data(), options, error)) << name << ": " << error;
            // The same arguments again with just this option's bit cleared and all others still
            // set. The message is the same variable as before, so the refusal has to fill it in.
            EXPECT_FALSE(parse_options(static_cast<int>(argv.size()), argv.data(), options, error, every_option & ~e.bit))
                << name;
            // The refusal names the option as it was typed: an entry reached through its alias -h
            // must say -h, not --help.
            EXPECT_EQ(error, std::string("this game takes no ") + name);
        }
    }
}
