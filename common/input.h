// The one input seam: the front-ends post what the player presses and lets
// go of (a key by its virtual-key code, a pad's button or stick as the action
// it stands for), each at its place, and the layer here decides what it does:
// a game key held or latched for its next poll, the pause switched, a mute
// press counted, the controls shown. platform_key_down answers from here on
// every front-end (common/input_platform.cpp).
#pragma once

// Places are where a press happened, so that its release lets go of what the
// press took whatever the layout says by then: a keyboard's places (SDL's
// scancode, Win32's scan code with its extended bit, a number the page gives
// each KeyboardEvent.code) are below key_places; the places from key_places
// up to input_places are the front-end's others (the page's own buttons),
// which keep their holds when the keyboard goes.
constexpr int key_places = 512;
constexpr int input_places = 1024;

// A key went down (a repeat when the system says it repeats a key held) or up
// at place. True when the key has an action (its press was taken), or, for a
// release, when its press had taken one.
bool post_key(int vk, int place, bool down, bool repeat);

// The same as a key bound to action a would do (common/actions.h): the
// page's own buttons.
bool post_action(int a, int place, bool down, bool repeat);

// A press of action a that holds no place: a pad's button, whose pad is read
// for what it holds (set_pad_reader). The game key latched, the pause
// switched, the mute press counted.
void post_press(int a);

// What a pad's pausing buttons stand for, beside the game keys' codes.
constexpr int pad_pause = -1;

// A press of a pad's button that stands for game key vk, or for the pause
// (pad_pause): the action on that key pressed, or the pause switched.
void post_pad_press(int vk);

// What the pads hold: holds(vk) true while a pad holds game key vk's button
// or direction, asked at every poll; null (the start) for no pads.
void set_pad_reader(bool (*holds)(int vk));

// Where the front-end reads the keyboard's own state (Windows, whose messages
// leave a key's release untold in places, e.g. the first Shift let go while
// the other is held), holds(vk) says alone whether game key vk's key is
// held; the keyboard's posted places then latch taps, switch the pause and
// the mute and hold the controls, but hold no game key. Null (the start):
// the places hold them.
void set_keyboard_reader(bool (*holds)(int vk));

// The keyboard went elsewhere: every place below key_places let go.
void post_release_keys();

// The presses latched since their polls forgotten (the page forgets them at
// the end of its ticks, Win32 when the window loses the keyboard).
void forget_taps();

// Where the game keys' answers come from besides the player's: a key script
// alone (a replay run in the page), a recording watched in the page (its
// script's keys; Esc also the player's). A recording watched by --play
// (common/watch.h) answers with its script but the player's Esc of itself.
enum class key_source { player, script, watched_in_page };
void take_keys_from(key_source source);

// True while a watched recording answers the game's keys: --play's, or one
// watched in the page up to its last step.
bool keys_watched();

// 1 while game key vk is down as platform_key_down tells it (platform/platform.h):
// while a recording is watched its script's keys but the player's Esc;
// otherwise held at any place, or latched since its last poll (a tap between
// two ticks counts once), or held by a pad.
int answer_key_down(int vk);
