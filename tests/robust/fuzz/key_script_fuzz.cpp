// The fuzz target over the key script and recording reader: one input is the
// text of a key script or a recording, read as --play reads it (from a file:
// the line and size bounds, the map its first line names, its "# N steps"
// line), and parsed as the page parses a link's text. Whatever the text, the
// file and the text are refused or taken alike, a refusal is one line, and a
// script taken holds at every step what the recording's own lines written
// from it hold once read again.
#include "common/key_script.h"
#include "common/watch.h"
#include "game/keys.h"
#include "platform/script_keys.h"
#include "tests/robust/fuzz/fuzz_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The steps compared per input: the first of those where a hold may start or end.
constexpr std::size_t probe_limit = 512;

static void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

// A refusal is one line without control characters (the input's own bytes
// shown as \xNN), so a stranger's file cannot move the terminal.
static void check_one_line(const std::string& error)
{
    if (error.empty())
        fail("a refusal without a reason", "");
    for (unsigned char c : error)
        if (c < 0x20 || c == 0x7f)
            fail("a refusal with a control character", error);
}

// Every step at which a hold can start or end: 1, and each number n of the
// text and n + 1 (a line's FROM and the step after its TO), sorted, the first
// probe_limit of them.
static std::vector<long long> probe_steps(const std::string& text)
{
    std::vector<long long> steps{1};
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        unsigned long long n = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            n = n > static_cast<unsigned long long>(key_last_step) ? n : n * 10 + static_cast<unsigned>(text[at] - '0');
        if (n >= 1 && n <= static_cast<unsigned long long>(key_last_step)) {
            steps.push_back(static_cast<long long>(n));
            if (n < static_cast<unsigned long long>(key_last_step))
                steps.push_back(static_cast<long long>(n) + 1);
        }
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    if (steps.size() > probe_limit)
        steps.resize(probe_limit);
    return steps;
}

// The game keys the script holds at each of steps, as bits of game_keys.
static std::vector<unsigned> held_at(key_script& script, const std::vector<long long>& steps)
{
    std::vector<unsigned> masks;
    for (long long step : steps) {
        press_keys_for_step(script, step);
        unsigned mask = 0;
        for (int k = 0; k < game_key_count; ++k)
            mask |= script_key_down(game_keys[k].vk) ? 1u << k : 0u;
        for (int vk = 0; vk < 256; ++vk)
            if (script_key_down(vk) && game_key_bit(vk) == 0)
                fail("a script holds a key that is no game key", std::to_string(vk));
        masks.push_back(mask);
    }
    return masks;
}

// The length of the longest line of text, its newline not counted.
static std::size_t longest_line(const std::string& text)
{
    std::size_t longest = 0, line = 0;
    for (char c : text) {
        line = c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    return longest;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* path = input_as_file(data, size);

    // As --play reads a file: refused with one line, or taken with a map.
    std::string map, play_error;
    if (!watch_open(path, map, play_error))
        check_one_line(play_error);

    // As the page parses the text of a link.
    key_script script;
    std::string error;
    const bool parsed = parse_key_script(text, "fuzz", script, error);
    if (!parsed)
        check_one_line(error);

    // As the replay reads a file: taken as its text is, whenever no line is
    // longer than a line may be, and never otherwise.
    key_script from_file;
    std::string file_error;
    const bool read = read_key_script(path, from_file, file_error);
    if (!read)
        check_one_line(file_error);
    if (longest_line(text) > key_line_limit ? read : read != parsed)
        fail("the file and its text are taken differently", file_error + " / " + error);
    if (!parsed)
        return 0;

    // The holds, as the file gives them and as the recording writes them and
    // they are read again.
    const std::vector<long long> steps = probe_steps(text);
    const std::vector<unsigned> masks = held_at(script, steps);
    if (read && held_at(from_file, steps) != masks)
        fail("the file and its text hold other keys", "");
    std::string rewritten;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const long long to = i + 1 < steps.size() ? steps[i + 1] - 1 : key_last_step;
        rewritten += key_script_line(steps[i], to, masks[i]);
    }
    key_script again;
    if (!parse_key_script(rewritten, "rewritten", again, error))
        fail("the recording's own lines are refused", error);
    if (held_at(again, steps) != masks)
        fail("the recording's own lines hold other keys", rewritten.substr(0, 200));
    release_script_keys();
    return 0;
}
