// A recorded game's start and finish over the host's message.
#include "common/game_run.h"

#include "common/best_times.h"
#include "common/host.h"
#include "common/record.h"
#include "game/start.h"

void begin_run(const std::string& store, const char* map)
{
    best_times_open(store, map);
    start_run();
}

bool finish_recording()
{
    std::string error;
    if (record_close(error))
        return true;
    host_complain("vantor: " + error);
    return false;
}
