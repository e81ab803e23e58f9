// What the browser platform (web/platform_web.cpp) offers the page's main
// loop (web/main_web.cpp) beyond the seam: the scripted keyboard of replays
// and benchmarks, and the picture shown once per animation frame.
#pragma once

// On: key_down answers from the keys set with headless_set_key, the waits
// are not waited and the canvas is left alone. Off: the player's keyboard,
// real waits, the canvas.
void web_use_script_keys(bool on);

// Shows the last frame the game presented since the previous call, if any:
// converted once to RGBA and put on the canvas.
void web_present();
