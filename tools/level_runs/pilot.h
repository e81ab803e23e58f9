// The run finder's pilot: flies the game's own ship over the headless game
// (the grid and tables as a level's start leaves them) until the win text
// shows, planning each target's firing place, holding the ship there, firing
// only the shots that hit, going home to repair, and going back to a saved
// state to try another place when the ship dies or a target holds out.
#pragma once

#include <string>
#include <vector>

struct pilot_result {
    bool won = false;
    long long par = 0;          // the first step whose frame shows the win text
    std::vector<unsigned> keys; // the keys of steps 1..par (bit k for game_keys[k])
    long long steps_tried = 0;  // every step the search ran, the abandoned tries included
    int retries = 0;            // tries abandoned and taken back
    int deaths = 0, worn = 0, timeouts = 0; // why tries were abandoned: ship destroyed, hp low, too slow
    std::string reason;         // why no run was found
};

struct pilot_limits {
    long long step_budget = 4000000; // steps the search may run in all
    long long max_par = 150000;      // a run no longer than this
    bool verbose = false;            // each try and how it ended on stderr
};

// Searches a run from the state the game is in now (a level's fresh start):
// the state is restored to it before the return.
pilot_result find_level_run(const pilot_limits& limits);

// One frame step without its picture: the rules of frame_step in its order,
// the keys of mask pressed. True when the step's counts show the win text.
bool rule_step(unsigned mask);

// The first step (1..steps) after which the counts show no vantor and only
// the home base, replaying text (a key script) from a fresh start of the
// chosen level through the game's own scripted ticks; 0 when none does, -1
// (the reason in error) when text is no key script.
long long first_win(const std::string& text, long long steps, std::string& error);
