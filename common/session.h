// The player's session, the same for every game with a window of its own:
// the command line, the player's keys, the recording or the watched one, the
// run's buffers, the window, the first map, the sound and the best times,
// then the main loop on the 60 Hz tick, then the take-down. The front-end
// gives what differs through common/host.h.
#pragma once

// The whole session over the host; the process's exit code: 0, 1 when the
// game could not start or its recording was not finished, 2 for a bad
// argument, a recording that cannot be watched or one that cannot be made.
int session_main(int argc, char** argv);
