// The tick of a game a player plays, as the front-ends' loops call it: the
// recorded tick, held while the player has paused, and the notices shown over
// the picture meanwhile.
#pragma once

#include "game/tick.h"

#include <string>

// recorded_tick (common/record.h), or watch_tick while a recording is watched
// (common/watch.h), active while the window is and the game is not paused;
// while paused and visible, the last frame is shown with "Paused" written
// over it, and while the controls key is held the controls' panel instead
// (common/best_times.h has the clock each step moves on). A best time that
// could not be kept is said on stderr and, for 4 seconds of ticks while the
// window is in front, in lines over the picture.
tick_result player_tick(bool window_active);

// Why the run's last best time was not kept, for the front-end to show at
// the end (the Windows game's box); empty when every one was.
const std::string& best_time_problem();
