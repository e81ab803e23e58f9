// `vantor-option-pages`: the build's writer of the pages that list the game's
// options, made from the options table (common/options.h). It copies a page's
// template to standard output with the line {{options}} replaced by the
// options: the manual page's .TP entries, or the Windows readme's list with
// Windows' line ends throughout.
//
//     vantor-option-pages manual|readme TEMPLATE
#include "common/options.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char marker[] = "{{options}}\n";

// text with each - as troff's minus sign, as options are written in a manual page.
std::string troff_dashes(const char* text)
{
    std::string out;
    for (; *text; ++text)
        out += *text == '-' ? std::string("\\-") : std::string(1, *text);
    return out;
}

// The manual page's entry of each option: its tag, the names bold and a
// stand-in for the value in italics, then its paragraph.
std::string manual_entries()
{
    std::string text;
    for (std::size_t i = 0; i < game_option_count; ++i) {
        const option_entry& e = game_option_table[i];
        text += ".TP\n";
        if (e.alias)
            text += ".BR " + troff_dashes(e.name) + " \", \" " + troff_dashes(e.alias);
        else if (e.value)
            text += (e.value_is_words ? ".BR " : ".BI ") + troff_dashes(e.name) + " \" " + e.value + "\"";
        else
            text += ".B " + troff_dashes(e.name);
        text += std::string("\n") + e.manual + "\n";
    }
    return text;
}

// text with every line end as Windows writes it.
std::string windows_line_ends(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const bool manual = argc == 3 && std::strcmp(argv[1], "manual") == 0;
    if (argc != 3 || (!manual && std::strcmp(argv[1], "readme") != 0)) {
        std::fputs("usage: vantor-option-pages manual|readme TEMPLATE\n", stderr);
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "vantor-option-pages: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string page = read.str();
    const std::size_t at = page.find(marker);
    if (at == std::string::npos || (at != 0 && page[at - 1] != '\n') ||
        page.find(marker, at + 1) != std::string::npos) {
        std::fprintf(stderr, "vantor-option-pages: %s has no line %.11s, or more than one\n", argv[2], marker);
        return 1;
    }
    page.replace(at, std::strlen(marker), manual ? manual_entries() : option_lines(option_words::windows_readme));
    if (!manual)
        page = windows_line_ends(page);
    std::fwrite(page.data(), 1, page.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
