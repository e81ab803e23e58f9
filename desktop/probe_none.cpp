// The game binary's loop reports to nobody.
#include "desktop/probe.h"

void probe_tick(bool) {}
void probe_wait() {}
