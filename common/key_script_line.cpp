// The writing of one key script line, for the recording.
#include "common/key_script.h"
#include "game/keys.h"

std::string key_script_line(long long from, long long to, unsigned mask)
{
    std::string line;
    for (int k = 0; k < game_key_count; ++k)
        if (mask & (1u << k))
            line += std::string(" ") + game_keys[k].name;
    if (line.empty())
        return line;
    return std::to_string(from) + " " + std::to_string(to) + line + "\n";
}
