// What the Windows main loop tells a test build about its passes. The game
// links the silent version; the Wine tests build one that reports each call.
#pragma once

// A due tick was taken: stepped is true when frame_step ran in it.
void probe_tick(bool stepped);

// The loop found nothing to do and is about to wait for a message or the tick.
void probe_wait();
