// The games' loop and sound output report to nobody.
#include "common/probe.h"

void probe_tick(bool) {}
void probe_wait() {}
void probe_sound(long long, const int16_t*, int) {}
void probe_sound_dropped(long long) {}
