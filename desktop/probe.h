// What the main loop tells a test build about its passes. The game binary
// links the silent version; the e2e tests build one that reports each call.
#pragma once

// A due tick was taken: stepped is true when frame_step ran in it.
void probe_tick(bool stepped);

// The loop found nothing to do and is about to wait for an event or the tick.
void probe_wait();
