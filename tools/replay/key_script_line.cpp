// The key script's names of the keys and the writing of one line. Apart from
// the reader so that the game's --record links it without the null platform.
#include "platform/platform.h"
#include "tools/replay/key_script.h"

const key_script_key key_script_keys[key_script_key_count] = {
    {"z", VK_Z}, {"comma", VK_OEM_COMMA}, {"period", VK_OEM_PERIOD}, {"x", VK_X}, {"f2", VK_F2}, {"esc", VK_ESCAPE}};

std::string key_script_line(long long from, long long to, unsigned mask)
{
    std::string line;
    for (int k = 0; k < key_script_key_count; ++k)
        if (mask & (1u << k))
            line += std::string(" ") + key_script_keys[k].name;
    if (line.empty())
        return line;
    return std::to_string(from) + " " + std::to_string(to) + line + "\n";
}
