// The fuzz target over the command lines: one input is an argument list, its
// arguments split at NUL bytes after the program's name, read as the games
// read theirs and each argument also read as a whole number as the tools read
// theirs. Whatever the list, a refusal is one line, a list taken gives values
// within their ranges, and a number taken is the number its digits say.
#include "common/arguments.h"
#include "common/options.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

// A file option's value: empty (not given) or a name of 1 to PATH_MAX - 1 bytes.
static void check_file(const std::string& value, const char* option)
{
    if (value.size() >= PATH_MAX || value.find('\0') != std::string::npos)
        fail("a file name the game cannot open", option);
}

// A whole number by the tools' rule against the digits' own value, both
// within lo..hi.
static void check_whole(const std::string& text, unsigned long long lo, unsigned long long hi)
{
    unsigned long long value = 0;
    const bool taken = parse_whole(text, lo, hi, value);
    bool digits = !text.empty();
    unsigned long long expected = 0;
    bool overflow = false;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        if (!digits)
            break;
        const unsigned d = static_cast<unsigned>(c - '0');
        overflow = overflow || expected > (ULLONG_MAX - d) / 10;
        expected = expected * 10 + d;
    }
    const bool should = digits && !overflow && expected >= lo && expected <= hi;
    if (taken != should || (taken && value != expected))
        fail("a whole number read otherwise than its digits say", text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"vantor"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0)
        words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    // The games' options, with every option taken and with a game's subset.
    const unsigned subsets[2] = {every_option, every_option & ~(option_play | option_record | option_volume)};
    for (unsigned taken : subsets) {
        game_options options;
        std::string error;
        if (!parse_options(argc, argv.data(), options, error, taken)) {
            if (error.empty() || error.find('\n') != std::string::npos)
                fail("a refusal that is not one line", error);
            continue;
        }
        if (options.scale < 1 || options.scale > 8 || options.volume < 0 || options.volume > 100)
            fail("a value out of its range", std::to_string(options.scale) + " " + std::to_string(options.volume));
        if ((!options.play.empty() && !options.record.empty()) || (options.data_map && !options.map.empty()))
            fail("two options taken that exclude each other", "");
        if ((taken & option_play) == 0 && (!options.play.empty() || !options.record.empty() || options.volume != 100))
            fail("an option taken that the game does not take", "");
        check_file(options.map, "--map");
        check_file(options.record, "--record");
        check_file(options.play, "--play");
    }

    // The tools' whole numbers: seeds, step counts, sizes.
    for (std::size_t i = 1; i < words.size(); ++i) {
        check_whole(words[i], 0, ULLONG_MAX);
        check_whole(words[i], 1, 2147483647);
        check_whole(words[i], 8, 1024);
    }
    return 0;
}
