// `vantor-map`: makes, inspects, previews and draws map files. Parses the
// command line and hands over to the command.
#include "common/arguments.h"
#include "system/output_file.h"
#include "system/system.h"
#include "tools/common/png_file.h"
#include "tools/map/commands.h"
#include "generator/map_file.h"
#include "levels/levels.h"
#include "version.h"

#include <cstdio>
#include <string>

namespace {

// Turns the command line into one call of a command function and that function's result into the
// exit code. main prepares the arguments and outputs, and run reads the options in a single loop
// shared by all commands, then checks what the chosen command accepts. Most options are tied to
// their command inside the loop, so with another command they end as unknown; -o passes the loop
// everywhere and is refused afterwards by levels and info. Mistakes in the arguments leave through
// bad_usage before a command function is called.
const char usage[] =
    "usage: vantor-map generate [--seed N] [--vantors K] [-o FILE]   (default: seed 1, 60 vantors, map/0.map)\n"
    "                           [--threads T]                     (default: the cores it may use, at most 8)\n"
    "       vantor-map info FILE\n"
    "       vantor-map preview FILE [-o FILE.png] [--scale S]         (default: FILE with .png, scale 10)\n"
    "       vantor-map draw IMAGE.png [-o FILE] [--carve]             (default: map/0.map)\n"
    "       vantor-map generate --level N [-o FILE] [--threads T]     (default: map/0.map)\n"
    "       vantor-map levels\n"
    "       vantor-map level-run N [-o FILE]                          (default: level-NN.keys)\n"
    "  levels: a line a level: its number, its name in quotes, its par (the steps of its\n"
    "  proven run, - while it has none), its vantors and its enemy bases\n"
    "  generate --level N: level N's cave; its enemy bases are the level's, not in the file\n"
    "  level-run N: level N's proven run, a recording the game can watch\n";

// Hands back bad_argument's result, so a caller can report and leave in one return statement.
int bad_usage(const std::string& message) { return bad_argument("vantor-map", message); }

// Parses the command line and runs the command; its exit code.
int run(int argc, char** argv)
{
    const std::string inexact = inexact_argument(argc, argv);
    if (!inexact.empty())
        return bad_usage(inexact);
    if (argc < 2)
        return bad_usage("no command");
    std::string cmd = argv[1];
    if (cmd == "-h" || cmd == "--help" || cmd == "help") {
        std::fputs(usage, stdout);
        if (!png_supported())
            std::fputs("       (preview and draw need PNG files, which this build has no library for)\n", stdout);
        return 0;
    }
    if (cmd == "--version") {
        std::puts("vantor-map " VANTOR_VERSION);
        return 0;
    }
    const char* file = nullptr;
    const char* out = nullptr;
    // These are wide because parse_whole fills them; the ranges checked below keep the later casts
    // to int exact. For threads and level, 0 means not given, since their accepted values start at
    // 1.
    unsigned long long seed = 1, vantors = 60, scale = 10, threads = 0, level = 0;
    // The two given flags are needed because the values cannot tell: --seed 1 looks just like the
    // default.
    bool carve = false, seed_given = false, vantors_given = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Null when the option is the last argument, which the check below turns into an error
        // before value is used.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Does not look at the command: a last argument of --seed after info is reported as
        // lacking its value, not as unknown.
        bool takes_value =
            a == "-o" || a == "--seed" || a == "--vantors" || a == "--scale" || a == "--threads" || a == "--level";
        const std::string given = value ? std::string(" '") + value + "'" : "";
        if (takes_value && !value)
            return bad_usage(a + " needs a value");
        if (a == "-o")
            out = value;
        else if (a == "--seed" && cmd == "generate") {
            if (!parse_whole(value, 0, ~0ull, seed))
                return bad_usage("--seed: a whole number from 0, not" + given);
            seed_given = true;
        } else if (a == "--vantors" && cmd == "generate") {
            if (!parse_whole(value, 1, max_map_vantors, vantors))
                return bad_usage("--vantors: 1 to " + std::to_string(max_map_vantors) +
                                 " (the game uses vantors 1 to 99), not" + given);
            vantors_given = true;
        } else if (a == "--level" && cmd == "generate") {
            // The bound is wide on purpose, to keep two errors apart: 0 or abc gets the range
            // message, while a proper number without a level gets the one from no_such_level. It
            // also makes the cast to int fit.
            if (!parse_whole(value, 1, 1000000, level))
                return bad_usage("--level: a level's number from 1 to " + std::to_string(level_count) + ", not" + given);
            if (!find_level(static_cast<int>(level)))
                return bad_usage("--level: " + no_such_level(static_cast<long long>(level)));
        } else if (a == "--threads" && cmd == "generate") {
            if (!parse_whole(value, 1, 64, threads))
                return bad_usage("--threads: 1 to 64, not" + given);
        } else if (a == "--scale" && cmd == "preview") {
            if (!parse_whole(value, 1, 10000, scale))
                return bad_usage("--scale: 1 to 10000, not" + given);
        } else if (a == "--carve" && cmd == "draw") {
            carve = true;
            // Skips the step at the loop's end, since --carve has no value to pass over.
            continue;
        } else if (!a.empty() && a[0] == '-') {
            // A lone dash lands here too, so a file whose name begins with a dash has to be given
            // as ./-name.
            return bad_usage("unknown option '" + a + "'");
        } else if (!file) {
            // The one plain argument: a map, a picture, or for level-run the level's number, which
            // is parsed later.
            file = argv[i];
            continue;
        } else {
            return bad_usage("unexpected argument '" + a + "'");
        }
        // Reached only after an option that took a value, and steps over that value. It is never
        // examined as an option itself: -o --carve makes --carve the output name.
        ++i;
    }
    // A name that can be no file is refused before any work, as any bad argument.
    if (out && (cmd == "generate" || cmd == "preview" || cmd == "draw" || cmd == "level-run")) {
        // '-' is standard output for the replay's outputs; a map or its
        // picture is written whole into a file only, so '-' is refused here
        // rather than taken for a file of that name.
        if (std::string(out) == "-")
            return bad_usage("-o '-': writes a file, not standard output (./- names a file called -)");
        const std::string no_file = output_name_refusal(out);
        if (!no_file.empty())
            return bad_usage(std::string("-o '") + out + "': " + no_file);
    }
    if (cmd == "generate") {
        if (file)
            return bad_usage(std::string("generate takes no file; use -o: '") + file + "'");
        // If both were given, the message names only --seed.
        if (level && (seed_given || vantors_given))
            return bad_usage(std::string("--level makes its cave from its own recipe: it takes no ") +
                             (seed_given ? "--seed" : "--vantors"));
        if (level)
            return generate_level_command(static_cast<int>(level), out ? out : "map/0.map", static_cast<int>(threads));
        generate_options opt;
        opt.seed = seed;
        opt.vantors = static_cast<int>(vantors);
        opt.threads = static_cast<int>(threads);
        // Without -o, opt.out keeps the value that generate_options starts with.
        if (out)
            opt.out = out;
        return generate_command(opt);
    }
    if (cmd == "levels") {
        if (file)
            return bad_usage(std::string("levels takes no argument: '") + file + "'");
        if (out)
            return bad_usage(std::string("levels takes no -o: '") + out + "'");
        return levels_command();
    }
    if (cmd == "level-run") {
        unsigned long long n = 0;
        if (!file)
            return bad_usage("level-run wants a level's number");
        // Same two steps as for --level: first the form of the number, then whether there is such
        // a level.
        if (!parse_whole(file, 1, 1000000, n))
            return bad_usage("level-run: a level's number from 1 to " + std::to_string(level_count) + ", not '" +
                             file + "'");
        if (!find_level(static_cast<int>(n)))
            return bad_usage("level-run: " + no_such_level(static_cast<long long>(n)));
        char name[32];
        // Pads to two digits: level 7 gives level-07.keys and level 12 gives level-12.keys. The
        // largest number accepted above makes 18 characters, well within the buffer.
        std::snprintf(name, sizeof name, "level-%02llu.keys", n);
        return level_run_command(static_cast<int>(n), out ? out : name);
    }
    // Tested after the options, so a mistyped option is reported first, and the commands that need
    // no PNG files still work in a build without the library.
    if ((cmd == "preview" || cmd == "draw") && !png_supported())
        return bad_usage(cmd + " needs PNG files, which this build has no library for");
    if (cmd == "preview") {
        if (!file)
            return bad_usage("preview wants a map file");
        // out may be null here; the default name is left to the command, and the same goes for
        // draw.
        return preview_command(file, out, static_cast<int>(scale));
    }
    if (cmd == "info") {
        if (!file)
            return bad_usage("info wants a map file");
        if (out)
            return bad_usage(std::string("info takes no -o: '") + out + "'");
        return info_command(file);
    }
    if (cmd == "draw") {
        if (!file)
            return bad_usage("draw wants a PNG picture");
        return draw_command(file, out, carve);
    }
    // An unknown command is noticed only here, so a bad option given with it is reported instead.
    return bad_usage("unknown command '" + cmd + "'");
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before run, which reads the arguments that this call is given to prepare.
    typed_arguments(argc, argv);
    prepare_outputs();
    const int status = run(argc, argv);
    // The status goes through checked_stdout rather than straight out, and only after the command
    // has finished printing.
    return checked_stdout("vantor-map", status);
}
