// The game binary's loop reports to nobody.
#include "shell/probe.h"

void probe_tick(bool) {}
void probe_wait() {}
