// `vantor-icon`: writes the game's icon at one size, drawn with the game's own
// raster code (see icon.h). The build runs it for each size of the hicolor
// theme that make install puts in place.
#include "common/arguments.h"
#include "system/output_file.h"
#include "tools/icon/icon.h"
#include "version.h"

#include <cstdio>
#include <string>

static const char usage[] = "usage: vantor-icon --size N [--alpha] -o FILE.png   (N from 8 to 1024;\n"
                            "       --alpha: the rock around the cave transparent)\n";

int main(int argc, char** argv)
{
    prepare_outputs();
    unsigned long long size = 0;
    const char* out = nullptr;
    bool alpha = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return checked_stdout("vantor-icon", 0);
        }
        if (a == "--version") {
            std::puts("vantor-icon " VANTOR_VERSION);
            return checked_stdout("vantor-icon", 0);
        }
        if (a == "--alpha") {
            alpha = true;
            continue;
        }
        if (a != "--size" && a != "-o")
            return bad_argument("vantor-icon", "unknown argument " + a);
        if (i + 1 == argc)
            return bad_argument("vantor-icon", a + " needs a value");
        const char* value = argv[++i];
        if (a == "-o")
            out = value;
        else if (!parse_whole(value, 8, 1024, size))
            return bad_argument("vantor-icon", std::string("--size: a whole number from 8 to 1024, not '") + value + "'");
    }
    if (!size || !out || !*out)
        return bad_argument("vantor-icon", "--size and -o are both needed");
    std::string error;
    if (!write_icon(out, static_cast<int>(size), alpha, error)) {
        std::fprintf(stderr, "vantor-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
