// The worst-case yardstick: the frame step with its bullet pass as the rule
// reads, all three hit sweeps over every bullet in every in-bounds call.
#pragma once

// One frame step, in the game's order, with the straightforward sweeps.
void plain_frame_step();
