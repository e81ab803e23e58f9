// A counting allocator for the benchmark binary: every malloc-family call (and
// so every operator new) is counted while counting is switched on.
#pragma once

void start_counting_allocations();

// Switches counting off and returns the calls seen since the start.
long stop_counting_allocations();
