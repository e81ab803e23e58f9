// The pages that list the game's options hold the options table's: the
// manual page's entries and the Windows readme's list the build writes in,
// the manual page's synopsis written by hand, and the player's guide in docs/
// when there is one. The tools' manual pages hold the options of their usage
// texts.
#include "common/options.h"
#include "tests/common/child.h"
#include "tests/common/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The table's option names, with their aliases when asked for.
std::set<std::string> table_names(bool with_aliases)
{
    std::set<std::string> names;
    for (std::size_t i = 0; i < game_option_count; ++i) {
        names.insert(game_option_table[i].name);
        if (with_aliases && game_option_table[i].alias)
            names.insert(game_option_table[i].alias);
    }
    return names;
}

// The lines from the one that is heading up to the next that starts with
// next (not included); empty when there is no such heading.
std::string section(const std::string& text, const std::string& heading, const std::string& next)
{
    const std::size_t at = text.rfind(heading + "\n", 0) == 0 ? 0 : text.find("\n" + heading + "\n");
    if (at == std::string::npos)
        return "";
    const std::size_t start = text.find('\n', at + (at ? 1 : 0)) + 1;
    const std::size_t end = text.find("\n" + next, start - 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// The option names of troff text (words that start with \-, each \- a dash),
// the quotes and punctuation around them dropped.
std::set<std::string> troff_options(const std::string& troff)
{
    std::set<std::string> names;
    for (std::size_t at = troff.find("\\-"); at != std::string::npos; at = troff.find("\\-", at)) {
        if (at > 0 && troff[at - 1] != ' ' && troff[at - 1] != '[') {
            at += 2;
            continue;
        }
        std::string name;
        while (at < troff.size()) {
            if (troff.compare(at, 2, "\\-") == 0) {
                name += '-';
                at += 2;
            } else if (std::isalnum(static_cast<unsigned char>(troff[at]))) {
                name += troff[at++];
            } else {
                break;
            }
        }
        names.insert(name);
    }
    return names;
}

// The names of the options entries of a manual page: the words of each
// line after a .TP that start with \-.
std::set<std::string> entry_options(const std::string& options_section)
{
    std::string tags;
    for (std::size_t at = options_section.find(".TP\n"); at != std::string::npos;
         at = options_section.find(".TP\n", at + 1)) {
        const std::size_t start = at + 4;
        tags += options_section.substr(start, options_section.find('\n', start) - start) + "\n";
    }
    return troff_options(tags);
}

// Whether name stands in text as a word of its own: not a part of a longer
// option (--map in --data-map, --play in --player).
bool has_option_word(const std::string& text, const std::string& name)
{
    const auto is_name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !is_name_char(text[at - 1])) && (end == text.size() || !is_name_char(text[end])))
            return true;
    }
    return false;
}

// The options a usage text names: words that start with a dash after a
// space, a bracket or a parenthesis.
std::set<std::string> usage_options(const std::string& usage)
{
    std::set<std::string> names;
    for (std::size_t at = usage.find('-'); at != std::string::npos; at = usage.find('-', at + 1)) {
        if (at == 0 || std::string(" [(").find(usage[at - 1]) == std::string::npos)
            continue;
        std::size_t end = at;
        while (end < usage.size() && (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-'))
            ++end;
        if (end - at >= 2)
            names.insert(usage.substr(at, end - at));
        at = end;
    }
    return names;
}

// What a tool writes on standard output for its arguments.
std::string tool_output(const std::vector<std::string>& argv)
{
    scratch_dir scratch("option-pages");
    child_run run;
    if (!start_tool(argv, scratch.dir + "/out", "/dev/null", run))
        return "";
    wait_tool(run, 60);
    return exited_zero(run) ? bytes_of(scratch.dir + "/out") : "";
}

} // namespace

// The pieces the checks below take the pages apart with.
TEST(OptionPages, TheCheckersReadWhatThePagesWrite)
{
    EXPECT_EQ(troff_options(".RB [ \\-\\-map\n.IR FILE \" | \" \\-\\-data\\-map ]\n.BR \\-\\-help \", \" \\-h\n"),
              (std::set<std::string>{"--map", "--data-map", "--help", "-h"}));
    EXPECT_EQ(troff_options("the player\\-s folder, 640\\-wide\n"), std::set<std::string>{});
    EXPECT_EQ(entry_options(".TP\n.BI \\-\\-map \" FILE\"\nPlay with\n.B \\-\\-scale\n.TP\n.B \\-\\-version\nThe version.\n"),
              (std::set<std::string>{"--map", "--version"}));
    EXPECT_EQ(usage_options("usage: vantor-map info [-o FILE] (--frame N:- a PNG) FILE - is\n  --wav FILE\n"),
              (std::set<std::string>{"-o", "--frame", "--wav"}));
    EXPECT_EQ(section("# Guide\n## Options\n--map\n## Keys\nZ\n", "## Options", "## "), "--map\n");
    EXPECT_EQ(section("## Options\n--map\n", "## Options", "## "), "--map\n");
    EXPECT_EQ(section("## Optionsless\n--map\n", "## Options", "## "), "");
    for (const auto& c : std::vector<std::pair<const char*, bool>>{
             {"`--map FILE`", true}, {"`--data-map`", false}, {"--mapping", false}, {"--map", true}, {"x--map,", false}})
        EXPECT_EQ(has_option_word(c.first, "--map"), c.second) << c.first;
}

// The manual page the build makes: an entry for each option of the table and
// for nothing else, the table's words in place of the template's line, and
// each option in the synopsis written by hand.
TEST(OptionPages, TheManualPageHasEveryOptionOfTheTable)
{
    const std::string page = bytes_of(VANTOR_MANUAL_PAGES "/vantor.6");
    ASSERT_NE(page.find(".SH NAME\n"), std::string::npos) << "no manual page in " << VANTOR_MANUAL_PAGES;
    EXPECT_EQ(page.find("{{options}}"), std::string::npos);
    const std::string options = section(page, ".SH OPTIONS", ".SH ");
    EXPECT_EQ(entry_options(options), table_names(true)) << options;
    for (std::size_t i = 0; i < game_option_count; ++i)
        EXPECT_NE(options.find(game_option_table[i].manual), std::string::npos) << game_option_table[i].name;
    const std::set<std::string> synopsis = troff_options(section(page, ".SH SYNOPSIS", ".SH "));
    EXPECT_EQ(synopsis, table_names(false)) << "the synopsis names other options than the table";
}

// The Windows readme as the zip's is made from its template: the lines of
// the options as the table gives them, every line ending as Windows' do.
TEST(OptionPages, TheWindowsReadmeHasEveryOptionOfTheTable)
{
    scratch_dir scratch("option-pages");
    const std::string made = scratch.dir + "/README.txt";
    child_run run;
    ASSERT_TRUE(start_tool({VANTOR_OPTION_PAGES, "readme", VANTOR_SOURCE_DIR "/win32/README.txt"}, made, "/dev/null", run));
    wait_tool(run, 60);
    ASSERT_TRUE(exited_zero(run));
    const std::string readme = bytes_of(made);
    std::string lf;
    for (std::size_t i = 0; i < readme.size(); ++i)
        if (readme[i] != '\r' || i + 1 == readme.size() || readme[i + 1] != '\n')
            lf += readme[i];
    EXPECT_EQ(readme.size() - lf.size(), static_cast<std::size_t>(std::count(lf.begin(), lf.end(), '\n')))
        << "a line end that is not Windows'";
    EXPECT_EQ(std::count(lf.begin(), lf.end(), '\r'), 0) << "a line end that is not Windows'";
    EXPECT_EQ(lf.find("{{options}}"), std::string::npos);
    EXPECT_NE(lf.find("\n\n" + option_lines(option_words::windows_readme) + "\n"), std::string::npos);
    for (const std::string& name : table_names(true))
        EXPECT_TRUE(has_option_word(lf, name)) << name;
}

// A template without its line, or with two, makes no page.
TEST(OptionPages, ATemplateWithoutOneLineForTheOptionsIsRefused)
{
    scratch_dir scratch("option-pages");
    for (const char* text : {"Options:\n\nThe end.\n", "{{options}}\n{{options}}\n", "Options: {{options}}\n"}) {
        const std::string template_path = scratch.dir + "/page";
        {
            std::ofstream out(template_path, std::ios::binary);
            out << text;
        }
        child_run run;
        ASSERT_TRUE(start_tool({VANTOR_OPTION_PAGES, "manual", template_path}, "/dev/null", "/dev/null", run));
        wait_tool(run, 60);
        EXPECT_FALSE(exited_zero(run)) << text;
    }
}

// The player's guide, once it is in docs/, lists every option under its
// heading "## Options".
TEST(OptionPages, ThePlayersGuideHasEveryOptionOfTheTable)
{
    const std::string guide = bytes_of(VANTOR_SOURCE_DIR "/docs/playing.md");
    if (guide.empty())
        GTEST_SKIP() << "no docs/playing.md";
    const std::string options = section(guide, "## Options", "## ");
    ASSERT_FALSE(options.empty()) << "docs/playing.md has no heading \"## Options\"";
    for (const std::string& name : table_names(false))
        EXPECT_TRUE(has_option_word(options, name)) << name << " is not under \"## Options\" in docs/playing.md";
}

// Each tool's manual page: its synopsis names the options of its usage text
// and --help and --version besides (which the usage leaves out), and the
// replay's page has an entry for each option of its usage.
TEST(OptionPages, TheToolsManualPagesHaveTheOptionsOfTheirUsage)
{
    struct {
        const char* tool;
        const char* page;
        bool entries;
    } tools[] = {{VANTOR_MAP_TOOL, "/vantor-map.1", false}, {VANTOR_REPLAY, "/vantor-replay.1", true}};
    for (const auto& t : tools) {
        const std::set<std::string> usage = usage_options(tool_output({t.tool, "--help"}));
        ASSERT_FALSE(usage.empty()) << t.tool << " --help";
        const std::string page = bytes_of(std::string(VANTOR_MANUAL_PAGES) + t.page);
        std::set<std::string> with_help = usage;
        with_help.insert({"--help", "--version"});
        EXPECT_EQ(troff_options(section(page, ".SH SYNOPSIS", ".SH ")), with_help) << t.page;
        if (t.entries) {
            EXPECT_EQ(entry_options(section(page, ".SH OPTIONS", ".SH ")), usage) << t.page;
        }
    }
}
