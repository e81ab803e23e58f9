// The game binary's loop and sound queue report to nobody.
#include "desktop/probe.h"

void probe_tick(bool) {}
void probe_wait() {}
void probe_sound(long long, const int16_t*, int) {}
void probe_sound_dropped(long long) {}
