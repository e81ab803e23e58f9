// A recorded game's start and finish, as every front-end has them, the page
// too: the best times opened and the run started, the recording finished
// with its failure shown through the host (common/host.h host_complain).
#pragma once

#include <string>

// The best times of the store (none kept when it is "") opened for map, then
// the run's start (game/start.h).
void begin_run(const std::string& store, const char* map);

// Level level made behind its loading screen (common/map_making.h) and
// chosen (levels/levels.h), its best times opened from store under its
// digest, the recording's first lines written; with a watched recording of
// it, the digest that recording names must be the level's. False with a
// one-line reason in error, and wrong_digest set when that was the reason.
bool begin_level_run(const std::string& store, int level, std::string& error, bool& wrong_digest);

// The recording, if one is made, finished; false after showing why it was not.
bool finish_recording();
