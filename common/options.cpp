// The games' command line: each option is one branch of parse_options, its
// value read by a small helper, so a new option is a few lines in one place.
#include "common/options.h"

#include "common/arguments.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The lines both games' texts share, each written once and joined at compile
// time: the usages, the keys, and the lines of the options both games take.
#define USAGE_HELP_VERSION "       vantor --help | --version"
#define DESKTOP_USAGE \
    "usage: vantor [--map FILE | --data-map] [--scale N] [--fullscreen] [--record FILE | --play FILE]\n" \
    "              [--present gl|surface] [--volume N]\n" \
    USAGE_HELP_VERSION
#define WINDOWS_USAGE DESKTOP_USAGE
#define KEYS_Z_TO_F2 \
    "Keys:\n" \
    "  Z            thrust\n" \
    "  , (comma)    turn counter-clockwise\n" \
    "  . (period)   turn clockwise\n" \
    "  X            fire\n" \
    "  F2           new game\n" \
    "  P, Pause     pause and resume\n" \
    "  F1 (held)    the keys, the pad, the game's time, what is left, the best time\n"
#define KEY_F11 "  F11          fullscreen on and off\n"
#define KEY_ESC "  Esc          quit\n"
#define OPTION_PLAY \
    "  --play FILE           watch the recording FILE in real time on the map it names\n" \
    "                        (or --map FILE); Esc quits, P pauses\n"
#define OPTIONS_SCALE_FULLSCREEN \
    "  --scale N             a window of 640N x 480N, the picture scaled by N (1 to 8)\n" \
    "  --fullscreen          start on the whole display (F11 switches back and forth)\n"
#define VOLUME_HELP \
    "  --volume N            the sound's level from 0 (silent) to 100 (the default);\n" \
    "                        without a sound device the game plays silently\n"
#define OPTIONS_HELP_VERSION \
    "  --help, -h            this text\n" \
    "  --version             the version\n"

const char* const usage_text = DESKTOP_USAGE;

const char* const help_text =
    DESKTOP_USAGE "\n"
    "\n"
    KEYS_Z_TO_F2
    KEY_F11
    "  M            sound off and on\n"
    KEY_ESC
    "\n"
    "Gamepad (plugged in at any time): d-pad or left stick left and right turn,\n"
    "south button (A) thrusts, east and west buttons (B, X) fire, Start is a new\n"
    "game, north (Y) and Guide pause, Back quits. Pad and keyboard count together.\n"
    "\n"
    "Options:\n"
    "  --map FILE            play FILE instead of map/0.map, at start and at every F2\n"
    "  --data-map            play map/0.map of the data folder, $XDG_DATA_HOME/vantor\n"
    "                        (~/.local/share/vantor), made there the first time\n"
    OPTIONS_SCALE_FULLSCREEN
    "  --record FILE         write the keys of the game to FILE as a key script, to replay\n"
    "                        with vantor-replay --map <the same map> --keys FILE\n"
    OPTION_PLAY
    "  --present gl|surface  show the frames through OpenGL or the window surface\n"
    "                        (by default the surface on a software OpenGL renderer)\n"
    VOLUME_HELP
    OPTIONS_HELP_VERSION
    "\n"
    "The map is read from map/0.map under the directory the game is started in,\n"
    "or from the --map FILE; make map or vantor-map generate makes one. The menu's\n"
    "entry starts the game with --data-map.\n";

const char* const windows_usage_text = WINDOWS_USAGE;

const char* const windows_help_text =
    WINDOWS_USAGE "\n"
    "\n"
    KEYS_Z_TO_F2
    KEY_F11
    "  M            sound off and on\n"
    KEY_ESC
    "\n"
    "Options:\n"
    "  --map FILE            play FILE instead of map\\0.map, at start and at every F2\n"
    "  --data-map            play map\\0.map of the data folder, %LOCALAPPDATA%\\Vantor,\n"
    "                        made there the first time (the Start menu's way)\n"
    OPTIONS_SCALE_FULLSCREEN
    "  --record FILE         write the keys of the game to FILE as a key script, to replay\n"
    "                        with vantor-replay --map <the same map> --keys FILE\n"
    OPTION_PLAY
    "  --present gl|surface  show the frames through OpenGL or the window's drawing\n"
    "                        (by default the drawing on a software OpenGL renderer)\n"
    VOLUME_HELP
    OPTIONS_HELP_VERSION
    "\n"
    "The map is read from map\\0.map under the folder the game is started in,\n"
    "or from the --map FILE.\n";

#undef USAGE_HELP_VERSION
#undef DESKTOP_USAGE
#undef WINDOWS_USAGE
#undef KEYS_Z_TO_F2
#undef KEY_F11
#undef KEY_ESC
#undef OPTIONS_SCALE_FULLSCREEN
#undef VOLUME_HELP
#undef OPTION_PLAY
#undef OPTIONS_HELP_VERSION

// The value after option i (moved past), or null when the list ends there.
static const char* value_of(int argc, const char* const* argv, int& i)
{
    return i + 1 < argc ? argv[++i] : nullptr;
}

// A file name for option name: not empty, and no longer than a path may be.
// False with the reason in error.
static bool file_value(const std::string& name, const char* value, std::string& out, std::string& error)
{
    if (!value) {
        error = name + " needs a value";
        return false;
    }
    if (!*value) {
        error = name + " needs a file name, not an empty one";
        return false;
    }
    if (std::strlen(value) >= PATH_MAX) {
        error = name + " takes a path of at most " + std::to_string(PATH_MAX - 1) + " bytes";
        return false;
    }
    out = value;
    return true;
}

// The bit of a known option's name, or 0 for a name that is none.
static unsigned option_named(const std::string& name)
{
    static const struct {
        const char* name;
        unsigned bit;
    } names[] = {{"--present", option_present}, {"--map", option_map},   {"--scale", option_scale},
                 {"--fullscreen", option_fullscreen}, {"--record", option_record}, {"--help", option_help},
                 {"-h", option_help},           {"--version", option_version}, {"--data-map", option_data_map},
                 {"--volume", option_volume}, {"--play", option_play}};
    for (const auto& n : names)
        if (name == n.name)
            return n.bit;
    return 0;
}

bool parse_options(int argc, const char* const* argv, game_options& options, std::string& error, unsigned taken)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const unsigned bit = option_named(name);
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
            std::string& value = name == "--map" ? options.map : name == "--record" ? options.record : options.play;
            if (!file_value(name, value_of(argc, argv, i), value, error))
                return false;
        } else if (name == "--scale") {
            const char* value = value_of(argc, argv, i);
            if (!value) {
                error = "--scale needs a value";
                return false;
            }
            if (std::strlen(value) != 1 || value[0] < '1' || value[0] > '0' + max_scale) {
                error = "--scale takes a whole number from 1 to 8, not " + shown_argument(value);
                return false;
            }
            options.scale = value[0] - '0';
        } else if (name == "--volume") {
            const char* value = value_of(argc, argv, i);
            if (!value) {
                error = "--volume needs a value";
                return false;
            }
            const std::size_t n = std::strlen(value);
            bool digits = n >= 1 && n <= 3 && (n == 1 || value[0] != '0');
            for (std::size_t k = 0; k < n && digits; ++k)
                digits = value[k] >= '0' && value[k] <= '9';
            const int volume = digits ? std::atoi(value) : -1;
            if (volume < 0 || volume > 100) {
                error = "--volume takes a whole number from 0 to 100, not " + shown_argument(value);
                return false;
            }
            options.volume = volume;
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
    if (!options.play.empty() && !options.record.empty()) {
        error = "--play watches a recording and --record makes one: give one";
        return false;
    }
    if (options.data_map && !options.map.empty()) {
        error = "--map and --data-map name two maps: give one";
        return false;
    }
    return true;
}
