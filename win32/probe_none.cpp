// The game binary's loop reports to nobody.
#include "win32/probe.h"

void probe_tick(bool) {}
void probe_wait() {}
