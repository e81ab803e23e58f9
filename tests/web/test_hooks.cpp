// The browser tests' build of the page (build-web/test-site): the page players
// download with one more call for the tests, which takes every vantor and
// enemy base out of play so that the next step wins the game. Linked only
// into vantor-test-page; the page players download has no such call.
#include "world/tables.h"

#include <emscripten.h>

// Every vantor and every base but the home base out of play; called by the
// test between two animation frames, never inside a frame step.
extern "C" EMSCRIPTEN_KEEPALIVE void page_test_destroy_enemies()
{
    for (int i = 1; i < vantor_slots; ++i)
        vantors[i].active = 0;
    for (int i = 2; i < base_slots; ++i)
        bases[i].active = 0;
}
