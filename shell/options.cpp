// The game's command line: each option is one branch of parse_options, its
// value read by a small helper, so a new option is a few lines in one place.
#include "shell/options.h"

#include <cstring>

const char* const usage_text = "usage: vantor [--present gl|surface]";

// The value after option i (moved past), or null when the list ends there.
static const char* value_of(int argc, const char* const* argv, int& i)
{
    return i + 1 < argc ? argv[++i] : nullptr;
}

bool parse_options(int argc, const char* const* argv, shell_options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--present") {
            const char* value = value_of(argc, argv, i);
            if (value && std::strcmp(value, "gl") == 0) {
                options.present = present_request::gl;
            } else if (value && std::strcmp(value, "surface") == 0) {
                options.present = present_request::surface;
            } else {
                error = value ? "--present takes gl or surface, not " + std::string(value) : "--present needs a value";
                return false;
            }
        } else {
            error = "unknown argument " + name;
            return false;
        }
    }
    return true;
}
