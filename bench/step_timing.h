// One timing of the typical scene's frame step that both builds run, the
// browser's page and the native yardstick, so their figures are comparable.
#pragma once

// Milliseconds per frame step of the typical scene (bench/scenes.h) with fire
// held, on the map load_map reads: the fastest of `rounds` rounds of `steps`
// steps, each step from the scene's snapshot, the restores timed on their own
// and taken off. now_ms is the build's clock. Needs the run's buffers.
double typical_step_ms(int rounds, int steps, double (*now_ms)());
