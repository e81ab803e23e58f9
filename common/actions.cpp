// The actions' table, the keys bound to them and the pause, mute and controls
// state kept between the input seam's events and the ticks.
#include "common/actions.h"

#include "platform/platform.h"

const action_entry actions[action_count] = {
    {"thrust", VK_Z, VK_Z},
    {"turn-left", VK_OEM_COMMA, VK_OEM_COMMA},
    {"turn-right", VK_OEM_PERIOD, VK_OEM_PERIOD},
    {"fire", VK_X, VK_X},
    {"new-game", VK_F2, VK_F2},
    {"quit", VK_ESCAPE, VK_ESCAPE},
    {"pause", 0, 'P'},
    {"mute", 0, 'M'},
    {"controls", 0, 0x70},
};

int action_key[action_count] = {VK_Z, VK_OEM_COMMA, VK_OEM_PERIOD, VK_X, VK_F2, VK_ESCAPE, 'P', 'M', 0x70};

int action_of_key(int vk)
{
    for (int a = 0; a < action_count; ++a)
        if (action_key[a] == vk)
            return a;
    // The Pause key pauses too, unless the player gave it another action.
    return vk == 0x13 ? act_pause : -1;
}

bool pause_on = false;

void toggle_pause() { pause_on = !pause_on; }

static int mute_presses = 0;

void note_mute_press() { ++mute_presses; }

bool take_mute_press()
{
    if (mute_presses == 0)
        return false;
    --mute_presses;
    return true;
}

bool controls_shown = false;
