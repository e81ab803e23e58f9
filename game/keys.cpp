// The game's keys and key_down: the step's keys as the tick took them while
// a step runs, the platform's answer outside one.
#include "game/keys.h"

const game_key game_keys[game_key_count] = {
    {"z", VK_Z}, {"comma", VK_OEM_COMMA}, {"period", VK_OEM_PERIOD}, {"x", VK_X}, {"f2", VK_F2}, {"esc", VK_ESCAPE}};

unsigned game_key_bit(int vk)
{
    for (int k = 0; k < game_key_count; ++k)
        if (game_keys[k].vk == vk)
            return 1u << k;
    return 0;
}

// The step's keys while a tick runs its frame step.
static bool in_step = false;
static unsigned step_keys = 0;

unsigned take_step_keys()
{
    step_keys = 0;
    for (const game_key& k : game_keys)
        if (k.vk != VK_ESCAPE && platform_key_down(k.vk))
            step_keys |= game_key_bit(k.vk);
    in_step = true;
    return step_keys;
}

void end_step_keys() { in_step = false; }

int key_down(int vk)
{
    if (!in_step)
        return platform_key_down(vk);
    return (step_keys & game_key_bit(vk)) != 0 ? 1 : 0;
}
