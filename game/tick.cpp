// The tick and the keys of a step: taken once from the platform at the start
// of the step, read by the step through key_down, handed back to the front-end
// for its recording.
#include "game/tick.h"

#include "game/frame_step.h"
#include "game/keys.h"
#include "game/sound.h"

const game_key game_keys[game_key_count] = {
    {"z", VK_Z}, {"comma", VK_OEM_COMMA}, {"period", VK_OEM_PERIOD}, {"x", VK_X}, {"f2", VK_F2}, {"esc", VK_ESCAPE}};

unsigned game_key_bit(int vk)
{
    for (int k = 0; k < game_key_count; ++k)
        if (game_keys[k].vk == vk)
            return 1u << k;
    return 0;
}

// The samples of the last step a tick ran.
static int16_t step_samples[sound_step_samples];

const int16_t* step_sound() { return step_samples; }

// The step's keys while a tick runs its frame step.
static bool in_step = false;
static unsigned step_keys = 0;

int key_down(int vk)
{
    if (!in_step)
        return platform_key_down(vk);
    return (step_keys & game_key_bit(vk)) != 0 ? 1 : 0;
}

tick_result run_tick(bool active)
{
    tick_result result{active, false, 0};
    if (active) {
        step_keys = 0;
        for (const game_key& k : game_keys)
            if (k.vk != VK_ESCAPE && platform_key_down(k.vk))
                step_keys |= game_key_bit(k.vk);
        in_step = true;
        clear_sound_cues();
        frame_step();
        in_step = false;
        mix_step_sound(step_samples);
        result.keys = step_keys;
    }
    // After the step, so that an Esc pressed during a new game's waits ends
    // the game at once.
    if (platform_key_down(VK_ESCAPE)) {
        result.quit = true;
        result.keys |= game_key_bit(VK_ESCAPE);
    }
    return result;
}
