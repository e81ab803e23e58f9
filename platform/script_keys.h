// The keyboard a key script presses instead of the player: the null
// platform's (the replay, the tests, the benchmarks), the page's (a replay in
// the browser) and a watched recording's in the games. platform_key_down
// answers from it there.
#pragma once

// Presses (down = true) or releases one key.
void set_script_key(int vk, bool down);

// Releases every key.
void release_script_keys();

// Whether the script holds the key (false for a code outside 0..255).
bool script_key_down(int vk);
