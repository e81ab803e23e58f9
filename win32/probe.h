// What the Windows main loop and sound output tell a test build about their
// passes. The game links the silent version; the Wine tests build one that
// reports each call.
#pragma once

#include "common/sound_queue.h"

// A due tick was taken: stepped is true when frame_step ran in it.
void probe_tick(bool stepped);

// The loop found nothing to do and is about to wait for a message or the tick.
void probe_wait();

// The sound queue's two reports, probe_sound and probe_sound_dropped, are
// declared with it, in common/sound_queue.h.
