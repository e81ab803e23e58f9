// A level looked up by its number, and the lines by which a recording names
// its level: written by the recording, read back by --play, the replay and
// the page. Text alone, so a program that only reads recordings or lists the
// levels links none of the generator.
#include "levels/levels.h"

#include "version.h"

#include <cstdlib>
#include <cstring>

const level_recipe* find_level(int n) { return n >= 1 && n <= level_count ? &level_recipes[n - 1] : nullptr; }

std::string no_such_level(long long n)
{
    return "no level " + std::to_string(n) + ": the levels are 1 to " + std::to_string(level_count);
}

std::string changed_level(int n, const std::string& named, const std::string& now)
{
    return "a recording of level " + std::to_string(n) + " with digest " + named + "; level " + std::to_string(n) +
           " is now " + now;
}

std::string level_recording_head(int n, const std::string& level_digest_text, const std::string& keys)
{
    return std::string("# vantor ") + VANTOR_VERSION + ": the keys of each frame step of a game on level " +
           std::to_string(n) + ", digest " + level_digest_text + "\n# vantor-replay --level " + std::to_string(n) +
           " --keys " + keys + " --frames N replays it, N the steps below\n";
}

int recording_level(const std::string& first_line, std::string& named_digest)
{
    const std::string mark = " a game on level ";
    const std::size_t at = first_line.find(mark);
    if (first_line.rfind("# vantor ", 0) != 0 || at == std::string::npos)
        return 0;
    const char* p = first_line.c_str() + at + mark.size();
    if (*p < '1' || *p > '9')
        return 0;
    char* stop = nullptr;
    const long n = std::strtol(p, &stop, 10);
    const std::string sep = ", digest ";
    if (n < 1 || n > 1000000 || std::strncmp(stop, sep.c_str(), sep.size()) != 0)
        return 0;
    named_digest = stop + sep.size();
    return static_cast<int>(n);
}
