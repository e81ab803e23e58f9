// The games' command line: one table of the options, from which every text
// that lists them is made, and parse_options, each option one branch of it,
// its value read by a small helper.
#include "common/options.h"

#include "common/arguments.h"
#include "levels/levels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

// The options in the order every text lists them.
const option_entry game_option_table[] = {
    {"--map", nullptr, "FILE", false, option_map, true, false,
     "play FILE instead of map/0.map, at start and at every F2",
     "play FILE instead of map\\0.map, at start and at every F2", nullptr,
     "Play\n"
     ".I FILE\n"
     "instead of\n"
     ".IR map/0.map ,\n"
     "at start and at every new game."},
    {"--data-map", nullptr, nullptr, false, option_data_map, true, false,
     "play map/0.map of the data folder, $XDG_DATA_HOME/vantor\n"
     "(~/.local/share/vantor), made there the first time",
     "play map\\0.map of the data folder, %LOCALAPPDATA%\\Vantor,\n"
     "made there the first time (the Start menu's way)",
     nullptr,
     "Play\n"
     ".I map/0.map\n"
     "of the player's data folder (see\n"
     ".BR FILES ).\n"
     "When it is missing, its folders are made and the default map is made there\n"
     "with\n"
     ".BR vantor\\-map (1)\n"
     "behind the loading screen, which shows its progress.\n"
     "The menu entry starts the game this way."},
    {"--level", nullptr, "N", false, option_level, false, false,
     "play level N of the campaign, made in memory (listed by\n"
     "vantor-map levels); F2 starts it afresh; its own best time",
     nullptr, nullptr,
     "Play level\n"
     ".I N\n"
     "of the campaign of short levels, which\n"
     ".B vantor\\-map levels\n"
     "lists with their pars.\n"
     "The level's map is made in memory behind the loading screen (no map file is\n"
     "read or made); every start of it, the first and each new game, begins from\n"
     "the same fresh state, and its best time is kept apart from the maps'.\n"
     "A level that does not exist is refused with exit status 2, and so is\n"
     ".B \\-\\-level\n"
     "with\n"
     ".B \\-\\-map\n"
     "or\n"
     ".BR \\-\\-data\\-map ."},
    {"--scale", nullptr, "N", false, option_scale, false, false,
     "a window of 640N x 480N, the picture scaled by N (1 to 8)", nullptr, nullptr,
     "A window of 640\\fIN\\fR \\(mu 480\\fIN\\fR pixels, the picture scaled by\n"
     ".I N\n"
     "(1 to 8)."},
    {"--fullscreen", nullptr, nullptr, false, option_fullscreen, false, false,
     "start on the whole display (F11 switches back and forth)", nullptr, nullptr,
     "Start on the whole display, at the largest whole scale that fits."},
    {"--record", nullptr, "FILE", false, option_record, true, false,
     "write the keys of the game to FILE as a key script, to replay\n"
     "with vantor-replay --map <the same map> --keys FILE",
     nullptr, nullptr,
     "Write the keys of the game to\n"
     ".I FILE\n"
     "as a key script, which\n"
     ".BR vantor\\-replay (1)\n"
     "plays again step by step; the map played, the best times and the keys file\n"
     "are refused (exit status 2)."},
    {"--play", nullptr, "FILE", false, option_play, false, false,
     "watch the recording FILE in real time on the map it names\n"
     "(or --map FILE); Esc quits, P pauses",
     nullptr, nullptr,
     "Watch the recording\n"
     ".I FILE\n"
     "in the window in real time, on the map its first line names (or the\n"
     ".B \\-\\-map\n"
     "given), frame for frame as\n"
     ".BR vantor\\-replay (1)\n"
     "draws it.\n"
     "Only Esc (quit) and the pause keys count meanwhile; after the last step the\n"
     "last frame stays with \"End of the recording\" over it.\n"
     "A recording that cannot be read, or that names no map or a missing one, ends\n"
     "the game with exit code 2 before the window opens."},
    {"--present", nullptr, "gl|surface", true, option_present, false, false,
     "show the frames through OpenGL or the window surface\n"
     "(by default the surface on a software OpenGL renderer)",
     "show the frames through OpenGL or the window's drawing\n"
     "(by default the drawing on a software OpenGL renderer)",
     "show the frames through OpenGL or the window's drawing",
     "Show the frames through OpenGL or through the window surface; by default the\n"
     "surface on a software OpenGL renderer."},
    {"--volume", nullptr, "N", false, option_volume, false, false,
     "the sound's level from 0 (silent) to 100 (the default);\n"
     "without a sound device the game plays silently",
     nullptr, "the sound's level from 0 (silent) to 100 (the default)",
     "The sound's level from 0 (silent) to 100 (the default); anything else is\n"
     "refused with exit status 2.\n"
     "Without a sound device the game says so once on stderr and plays silently.\n"
     "A sound server that does not answer is waited for a second at most, when\n"
     "the game opens the device and when it closes it."},
    {"--help", "-h", nullptr, false, option_help, false, true, "this text", nullptr, "the keys and these options",
     "The keys, the options and where the map is read."},
    {"--version", nullptr, nullptr, false, option_version, false, true, "the version", nullptr, nullptr,
     "The version."},
};
// The length follows the table, so an added option reaches the usage, the help and the name lookup
// by itself; parse_options still needs a branch for it.
const std::size_t game_option_count = sizeof game_option_table / sizeof game_option_table[0];

// The usage's lines are filled to this width, a choice in brackets never split.
static const std::size_t usage_width = 100;

// An option as the usage gives it: its name and its value.
static std::string usage_form(const option_entry& e)
{
    // Gives "--map FILE" for an option with a value and the bare "--fullscreen" for one without;
    // an alias such as -h is left out.
    return std::string(e.name) + (e.value ? std::string(" ") + e.value : "");
}

// The usage lines of the program vantor: the options in brackets, those
// given alone on a last line of their own.
static std::string usage_lines()
{
    // Its 13 characters also set the indent of the continuation lines, so that their brackets line
    // up under the first one.
    const std::string start = "usage: vantor";
    // Options given alone are gathered apart while the bracketed ones fill text, and are joined on
    // only at the end.
    std::string text = start, alone;
    // Where the current line begins in text, so that the width is measured per line and not over
    // the whole usage.
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < game_option_count; ++i) {
        const option_entry& e = game_option_table[i];
        if (e.alone) {
            alone += (alone.empty() ? "" : " | ") + usage_form(e);
            continue;
        }
        std::string choice = "[" + usage_form(e);
        // Moves i itself past each alternative put in this bracket, so the outer loop does not
        // list it a second time. The bound on i keeps a mark on the table's last row from reading
        // past the end.
        while (game_option_table[i].or_next && i + 1 < game_option_count)
            choice += " | " + usage_form(game_option_table[++i]);
        choice += "]";
        // The 1 is the space before the bracket. With 78 characters on the line, the 29 of
        // "[--record FILE | --play FILE]" would reach 78 + 1 + 29 = 108, past 100, so that bracket
        // starts a new line.
        if (text.size() - line_start + 1 + choice.size() > usage_width) {
            text += "\n";
            line_start = text.size();
            text += std::string(start.size(), ' ');
        }
        text += " " + choice;
    }
    // Seven spaces, the length of "usage: ", put this second "vantor" right under the first.
    return text + "\n" + std::string(std::strlen("usage: "), ' ') + "vantor " + alone;
}

// The column the options' words start in, after two spaces and their names.
static const std::size_t option_column = 24;

// Gives one block per option in table order, its words starting at a common column, each line
// ended by a newline. The result depends only on the table and on the wording asked for.
std::string option_lines(option_words words)
{
    std::string text;
    for (std::size_t i = 0; i < game_option_count; ++i) {
        const option_entry& e = game_option_table[i];
        // The wording falls back from the special to the general: the readme's words if there are
        // some, else the Windows help's, else the plain help. A row therefore fills in only the
        // texts that differ.
        const char* said = e.help;
        if (words != option_words::desktop_help && e.windows_help)
            said = e.windows_help;
        if (words == option_words::windows_readme && e.readme)
            said = e.readme;
        std::string names = std::string("  ") + e.name;
        if (e.alias)
            names += std::string(", ") + e.alias;
        if (e.value)
            names += std::string(" ") + e.value;
        // Pads to the column, but keeps at least two spaces after names too long for it. "
        // --present gl|surface" is 22 characters, so 22 + 2 meets the column of 24 exactly.
        names.resize(std::max(names.size() + 2, option_column), ' ');
        text += names;
        // Splits the words at their newlines. The first line follows the names directly and later
        // ones are indented to the same column.
        for (const char* line = said; *line;) {
            const char* end = std::strchr(line, '\n');
            const std::size_t n = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
            if (line != said)
                text += std::string(option_column, ' ');
            text.append(line, n) += "\n";
            // Steps over the newline too when there was one; otherwise it lands on the terminator,
            // which ends the loop.
            line += end ? n + 1 : n;
        }
    }
    return text;
}

// The texts, made from the table once, before the game reads its arguments.
static const std::string usage_made = usage_lines();

// The keys, which both games' help lists alike.
static const char keys_lines[] =
    "Keys:\n"
    "  Z            thrust\n"
    "  , (comma)    turn counter-clockwise\n"
    "  . (period)   turn clockwise\n"
    "  X            fire\n"
    "  F2           new game\n"
    "  P, Pause     pause and resume\n"
    "  F1 (held)    the keys, the pad, the game's time, what is left, the best time\n"
    "  F11          fullscreen on and off\n"
    "  M            sound off and on\n"
    "  Esc          quit\n";

// Strings at file scope are built in the order they are defined here, so this must stay below
// usage_made, which it copies.
static const std::string help_made =
    usage_made + "\n\n" + keys_lines +
    "\n"
    "Gamepad (plugged in at any time): d-pad or left stick left and right turn,\n"
    "south button (A) thrusts, east and west buttons (B, X) fire, Start is a new\n"
    "game, north (Y) and Guide pause, Back quits. Pad and keyboard count together.\n"
    "\n"
    "Options:\n" +
    option_lines(option_words::desktop_help) +
    "\n"
    "The map is read from map/0.map under the directory the game is started in,\n"
    "or from the --map FILE; make map or vantor-map generate makes one. The menu's\n"
    "entry starts the game with --data-map.\n";

// The same usage and keys as the other help, with the Windows wording of the options and paths and
// without the gamepad paragraph.
static const std::string windows_help_made =
    usage_made + "\n\n" + keys_lines +
    "\n"
    "Options:\n" +
    option_lines(option_words::windows_help) +
    "\n"
    "The map is read from map\\0.map under the folder the game is started in,\n"
    "or from the --map FILE.\n";

// These four point into the strings above, which are constant and live until the program exits.
// They are set during start-up, so another file's static initialiser must not rely on them being
// ready.
const char* const usage_text = usage_made.c_str();
const char* const help_text = help_made.c_str();
const char* const windows_usage_text = usage_made.c_str();
const char* const windows_help_text = windows_help_made.c_str();

// The value after option i (moved past), or null when the list ends there.
static const char* value_of(int argc, const char* const* argv, int& i)
{
    // The next argument is taken whatever it looks like: in "--map --scale", "--scale" becomes the
    // file name. When the list has ended i stays put, and the caller reports the missing value.
    return i + 1 < argc ? argv[++i] : nullptr;
}

// A file name for option name: not empty, and no longer than a path may be.
// False with the reason in error.
static bool file_value(const std::string& name, const char* value, std::string& out, std::string& error)
{
    // Comes first because the checks below read through the pointer.
    if (!value) {
        error = name + " needs a value";
        return false;
    }
    // An empty string in the options stands for "not given" in the checks that end parse_options,
    // so an empty name would pass for an absent option.
    if (!*value) {
        error = name + " needs a file name, not an empty one";
        return false;
    }
    // PATH_MAX counts the terminating zero, so the longest name accepted is one byte shorter, as
    // the message says.
    if (std::strlen(value) >= PATH_MAX) {
        error = name + " takes a path of at most " + std::to_string(PATH_MAX - 1) + " bytes";
        return false;
    }
    // Written only after each check has passed, so a refused value leaves the option as it was.
    out = value;
    return true;
}

// The bit of a known option's name, or 0 for a name that is none.
static unsigned option_named(const std::string& name)
{
    // Names must match in full; abbreviations and the "--map=FILE" form are not found.
    for (std::size_t i = 0; i < game_option_count; ++i) {
        const option_entry& e = game_option_table[i];
        if (name == e.name || (e.alias && name == e.alias))
            return e.bit;
    }
    return 0;
}

// Reads the arguments from left to right and stops at the first one refused; what earlier
// arguments set stays in options even then. A repeated option overwrites its earlier value. --help
// and --version only set a flag, so a bad argument after them still fails.
bool parse_options(int argc, const char* const* argv, game_options& options, std::string& error, unsigned taken)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const unsigned bit = option_named(name);
        // Tells an option that exists but is not in taken from a name that is no option at all.
        // The latter has bit 0, passes here and is refused by the last branch as unknown.
        if (bit != 0 && (taken & bit) == 0) {
            error = "this game takes no " + name;
            return false;
        }
        if (name == "--present") {
            const char* value = value_of(argc, argv, i);
            if (value && std::strcmp(value, "gl") == 0) {
                options.present = present_request::gl;
            } else if (value && std::strcmp(value, "surface") == 0) {
                options.present = present_request::surface;
            } else {
                error = value ? "--present takes gl or surface, not " + shown_argument(value)
                              : "--present needs a value";
                return false;
            }
        } else if (name == "--map" || name == "--record" || name == "--play") {
            // The three file options differ only in where the name goes, so the target is picked
            // first and file_value does the rest.
            std::string& value = name == "--map" ? options.map : name == "--record" ? options.record : options.play;
            if (!file_value(name, value_of(argc, argv, i), value, error))
                return false;
        } else if (name == "--scale") {
            const char* value = value_of(argc, argv, i);
            if (!value) {
                error = "--scale needs a value";
                return false;
            }
            // Compares a single character, which works as long as max_scale is one digit. "0",
            // "10" and "2x" are all refused here.
            if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '0' + max_scale) {
                error = "--scale takes a whole number from 1 to 8, not " + shown_argument(value);
                return false;
            }
            options.scale = value[0] - '0';
            // Kept apart from the number, so that a scale given on the command line can be told
            // from the default even when the two are equal.
            options.scale_chosen = true;
        } else if (name == "--volume") {
            const char* value = value_of(argc, argv, i);
            if (!value) {
                error = "--volume needs a value";
                return false;
            }
            const std::size_t n = std::strlen(value);
            // One to three characters, with no leading zero unless the text is just "0": "0" and
            // "100" pass, while "", "007" and "1000" do not. The short length also keeps atoi
            // below from overflowing.
            bool digits = n >= 1 && n <= 3 && (n == 1 || value[0] != '0');
            for (std::size_t k = 0; k < n && digits; ++k)
                digits = value[k] >= '0' && value[k] <= '9';
            // Text that is not a number becomes -1 and so shares the refusal of numbers that are
            // too large, such as 101.
            const int volume = digits ? std::atoi(value) : -1;
            if (volume < 0 || volume > 100) {
                error = "--volume takes a whole number from 0 to 100, not " + shown_argument(value);
                return false;
            }
            options.volume = volume;
        } else if (name == "--level") {
            const char* value = value_of(argc, argv, i);
            unsigned long long level = 0;
            if (!value) {
                error = "--level needs a value";
                return false;
            }
            // The upper bound only keeps the number small enough for the cast to int; whether the
            // level exists is asked next. So "0" or "abc" gets this message, and a well-formed
            // number without a level gets the one from no_such_level.
            if (!parse_whole(value, 1, 1000000, level)) {
                error = "--level takes a level's number, a whole number from 1 to " + std::to_string(level_count) +
                        ", not " + shown_argument(value);
                return false;
            }
            if (!find_level(static_cast<int>(level))) {
                error = "--level: " + no_such_level(static_cast<long long>(level));
                return false;
            }
            // At least 1 by the check above, which lets the test at the end read 0 as no level
            // chosen.
            options.level = static_cast<int>(level);
        } else if (name == "--data-map") {
            options.data_map = true;
        } else if (name == "--fullscreen") {
            options.fullscreen = true;
        } else if (name == "--help" || name == "-h") {
            options.help = true;
        } else if (name == "--version") {
            options.version = true;
        } else {
            error = "unknown argument " + shown_argument(name);
            return false;
        }
    }
    // Conflicts are looked for once all arguments are read, so the order in which they were given
    // does not matter.
    if (!options.play.empty() && !options.record.empty()) {
        error = "--play watches a recording and --record makes one: give one";
        return false;
    }
    if (options.data_map && !options.map.empty()) {
        error = "--map and --data-map name two maps: give one";
        return false;
    }
    // A map together with --data-map was refused just above, so at most one of the two is set here
    // and the message can name the one that clashes.
    if (options.level && (options.data_map || !options.map.empty())) {
        error = std::string("--level makes its map in memory: it takes no ") + (options.data_map ? "--data-map" : "--map");
        return false;
    }
    return true;
}
