// What the browser platform (web/platform_web.cpp) offers the page's main
// loop (web/main_web.cpp) beyond the seam: the scripted keyboard of replays
// and benchmarks (the picture shown once per animation frame is the host's
// present_tick, common/host.h); and the hook of the measuring build.
#pragma once

// On: platform_key_down answers from the keys set with set_script_key, the waits
// are not waited and the canvas is left alone. Off: the player's keys (the
// input seam, common/input.h), real waits, the canvas.
void web_use_script_keys(bool on);

// The measuring build's figure (bench/web_measure.cpp): the milliseconds of
// one frame step of the typical scene over rounds; null in the game players
// download, which measures nothing.
extern double (*page_step_timing)(int rounds);
