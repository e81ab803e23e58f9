// The game's command line: what each argument list gives, and which are refused.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <vector>

// Feeds parse_options a table of argument lists and compares its return value, its error text and,
// on success, the chosen present_request. Each row gets fresh options and a fresh error string, so
// nothing carries over from one row to the next.
TEST(Options, ArgumentLists)
{
    // For a refused list the present column is only filler, since it is compared after success
    // alone; an accepted list must leave the error empty.
    struct {
        std::vector<const char*> args;
        bool ok;
        present_request present;
        const char* error;
    } cases[] = {
        {{}, true, present_request::automatic, ""},
        {{"--present", "gl"}, true, present_request::gl, ""},
        {{"--present", "surface"}, true, present_request::surface, ""},
        {{"--present", "gl", "--present", "surface"}, true, present_request::surface, ""}, // the last one counts
        {{"--present"}, false, present_request::automatic, "--present needs a value"},
        {{"--present", "vulkan"}, false, present_request::automatic, "--present takes gl or surface, not vulkan"},
        {{"--present", "GL"}, false, present_request::automatic, "--present takes gl or surface, not GL"},
        {{"--presentgl"}, false, present_request::automatic, "unknown argument --presentgl"},
        {{"map.map"}, false, present_request::automatic, "unknown argument map.map"},
    };
    // A program name goes in front, as main would receive it, so the empty row passes a count of
    // 1.
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vantor"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        shell_options options;
        std::string error;
        const bool ok = parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
        const std::string shown = argv.size() > 1 ? argv[1] : "(none)";
        EXPECT_EQ(ok, c.ok) << shown;
        EXPECT_EQ(error, c.error) << shown;
        if (ok) {
            EXPECT_EQ(options.present, c.present) << shown;
        }
    }
}
