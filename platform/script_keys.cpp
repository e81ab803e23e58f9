// The keyboard a key script presses instead of the player, one for every
// platform: the null platform answers only from it, the games while a
// recording is watched or a replay runs in the page.
#include "platform/script_keys.h"

static bool keys[256];

void set_script_key(int vk, bool down)
{
    if (vk >= 0 && vk < 256)
        keys[vk] = down;
}

void release_script_keys()
{
    for (bool& k : keys)
        k = false;
}

bool script_key_down(int vk) { return vk >= 0 && vk < 256 && keys[vk]; }
