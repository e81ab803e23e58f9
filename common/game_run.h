// A recorded game's start and finish, as every front-end has them, the page
// too: the best times opened and the run started, the recording finished
// with its failure shown through the host (common/host.h host_complain).
#pragma once

#include <string>

// The best times of the store (none kept when it is "") opened for map, then
// the run's start (game/start.h).
void begin_run(const std::string& store, const char* map);

// The recording, if one is made, finished; false after showing why it was not.
bool finish_recording();
