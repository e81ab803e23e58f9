// What the player's keys do: the nine actions, each bound to one key (by its
// virtual-key code, common/key_names.h), and the state of the actions that
// are not the game's own: pause, mute and the controls, which the input seam
// (common/input.h) switches.
#pragma once

enum action : int {
    act_thrust, act_turn_left, act_turn_right, act_fire, act_new_game, act_quit, act_pause, act_mute, act_controls
};
constexpr int action_count = 9;

struct action_entry {
    const char* name; // as the keys file names it: "thrust", "turn-left", ...
    int game_vk;      // the game key it presses (game/keys.h), 0 for the front-ends' own
    int default_vk;   // the key it has when the player names no other
};
extern const action_entry actions[action_count];

// The key of each action now (the defaults until the player's keys are read).
extern int action_key[action_count];

// The action bound to key vk (the Pause key pauses when it has no other), or -1.
int action_of_key(int vk);

// True while the game is paused by the player (its steps stop as for a
// minimised window); toggle_pause switches it.
extern bool pause_on;
void toggle_pause();

// Counts the presses of the mute key; take_mute_press is true once for each,
// for the sound to switch itself off and on.
void note_mute_press();
bool take_mute_press();

// True while the controls key is held (or, in the page, its button is on).
extern bool controls_shown;
