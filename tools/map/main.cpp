// `vantor-map`: makes, inspects, previews and draws map files. Parses the
// command line and hands over to the command.
#include "tools/map/commands.h"
#include "version.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char usage[] =
    "usage: vantor-map generate [--seed N] [--vantors K] [-o FILE]   (default: seed 1, 60 vantors, map/0.map)\n"
    "                           [--threads T]                     (default: the cores it may use, at most 8)\n"
    "       vantor-map info FILE\n"
    "       vantor-map preview FILE [-o FILE.png] [--scale S]         (default: FILE with .png, scale 10)\n"
    "       vantor-map draw IMAGE.png [-o FILE] [--carve]             (default: map/0.map)\n";

int bad_usage(const char* why, const char* what)
{
    std::fprintf(stderr, "vantor-map: %s%s%s\n%s", why, what ? ": " : "", what ? what : "", usage);
    return 2;
}

// A whole decimal number in lo..hi, or false.
bool parse_number(const char* s, unsigned long long lo, unsigned long long hi, unsigned long long& out)
{
    if (!s || !*s || *s == '-' || *s == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s, &end, 10);
    if (errno || *end || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return bad_usage("no command", nullptr);
    std::string cmd = argv[1];
    if (cmd == "-h" || cmd == "--help" || cmd == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (cmd == "--version") {
        std::puts("vantor-map " VANTOR_VERSION);
        return 0;
    }
    const char* file = nullptr;
    const char* out = nullptr;
    unsigned long long seed = 1, vantors = 60, scale = 10, threads = 0;
    bool carve = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takes_value = a == "-o" || a == "--seed" || a == "--vantors" || a == "--scale" || a == "--threads";
        if (takes_value && !value)
            return bad_usage("missing value after", argv[i]);
        if (a == "-o")
            out = value;
        else if (a == "--seed" && cmd == "generate") {
            if (!parse_number(value, 0, ~0ull, seed))
                return bad_usage("--seed wants a whole number from 0", value);
        } else if (a == "--vantors" && cmd == "generate") {
            if (!parse_number(value, 0, 1000000, vantors))
                return bad_usage("--vantors wants a whole number", value);
        } else if (a == "--threads" && cmd == "generate") {
            if (!parse_number(value, 1, 64, threads))
                return bad_usage("--threads wants 1 to 64", value);
        } else if (a == "--scale" && cmd == "preview") {
            if (!parse_number(value, 1, 10000, scale))
                return bad_usage("--scale wants 1 to 10000", value);
        } else if (a == "--carve" && cmd == "draw") {
            carve = true;
            continue;
        } else if (!a.empty() && a[0] == '-') {
            return bad_usage("unknown option", argv[i]);
        } else if (!file) {
            file = argv[i];
            continue;
        } else {
            return bad_usage("unexpected argument", argv[i]);
        }
        ++i;
    }
    if (cmd == "generate") {
        if (file)
            return bad_usage("generate takes no file; use -o", file);
        generate_options opt;
        opt.seed = seed;
        opt.vantors = static_cast<int>(vantors);
        opt.threads = static_cast<int>(threads);
        if (out)
            opt.out = out;
        return generate_command(opt);
    }
    if (cmd == "preview") {
        if (!file)
            return bad_usage("preview wants a map file", nullptr);
        return preview_command(file, out, static_cast<int>(scale));
    }
    if (cmd == "info") {
        if (!file)
            return bad_usage("info wants a map file", nullptr);
        if (out)
            return bad_usage("info takes no -o", out);
        return info_command(file);
    }
    if (cmd == "draw") {
        if (!file)
            return bad_usage("draw wants a PNG picture", nullptr);
        return draw_command(file, out, carve);
    }
    return bad_usage("unknown command", argv[1]);
}
