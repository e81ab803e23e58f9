// The measuring build of the page: the frame-step figure of the typical scene
// plugged into the page's benchmark request. It is a piece of the page itself
// (built and linked only into the page's measuring build), so it includes the
// page's hook (web/page.h), as no other front-end may.
#include "bench/step_timing.h"
#include "web/page.h"

#include <emscripten.h>

static double measure_steps(int rounds) { return typical_step_ms(rounds, 200, emscripten_get_now); }

[[maybe_unused]] static const bool plugged_in = (page_step_timing = measure_steps, true);
