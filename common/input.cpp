// The input seam's state: the action each place went down as, the game keys
// latched since their polls, and the one answer to key_down built from them.
#include "common/input.h"

#include "common/actions.h"
#include "common/watch.h"
#include "platform/platform.h"
#include "platform/script_keys.h"

// The action each place is held as, plus one (0: not held).
static signed char held_as[input_places];
// The game keys that went down since their last poll, by virtual-key code.
static bool pressed_since_poll[256];
static key_source source = key_source::player;
static bool (*pad_holds)(int vk) = nullptr;
static bool (*keyboard_holds)(int vk) = nullptr;

// The controls are shown while any place holds their action.
static void show_controls_while_held()
{
    controls_shown = false;
    for (const signed char a : held_as)
        controls_shown = controls_shown || a == act_controls + 1;
}

// What a press of action a does; first: not a repeat, nor a press again of a
// place already held.
static void press(int a, bool first)
{
    if (actions[a].game_vk != 0)
        pressed_since_poll[actions[a].game_vk] = true;
    else if (a == act_pause && first)
        toggle_pause();
    else if (a == act_mute && first)
        note_mute_press();
    else if (a == act_controls)
        controls_shown = true;
}

bool post_action(int a, int place, bool down, bool repeat)
{
    if (place < 0 || place >= input_places)
        return false;
    const bool held = held_as[place] != 0;
    if (!down) {
        held_as[place] = 0;
        show_controls_while_held();
        return held;
    }
    if (repeat && held)
        return true;
    if (a < 0 || a >= action_count)
        return false;
    held_as[place] = static_cast<signed char>(a + 1);
    // The pause and the mute switch at a key's first press, never at its repeats.
    press(a, !held && !repeat);
    return true;
}

void post_press(int a)
{
    if (a >= 0 && a < action_count && a != act_controls)
        press(a, true);
}

void post_pad_press(int vk)
{
    if (vk == pad_pause)
        post_press(act_pause);
    for (int a = 0; a < action_count && vk > 0; ++a)
        if (actions[a].game_vk == vk)
            post_press(a);
}

void set_pad_reader(bool (*holds)(int vk)) { pad_holds = holds; }

void set_keyboard_reader(bool (*holds)(int vk)) { keyboard_holds = holds; }

bool post_key(int vk, int place, bool down, bool repeat)
{
    return post_action(down ? action_of_key(vk) : -1, place, down, repeat);
}

void post_release_keys()
{
    for (int place = 0; place < key_places; ++place)
        held_as[place] = 0;
    show_controls_while_held();
}

void forget_taps()
{
    for (bool& p : pressed_since_poll)
        p = false;
}

void take_keys_from(key_source s) { source = s; }

// The player's game key vk: a press latched since the last poll (taken by this
// one), or a place holding the key's action (a keyboard's only without a
// keyboard reader, which then answers for the keyboard), or a pad.
static bool player_holds(int vk)
{
    bool down = pressed_since_poll[vk];
    pressed_since_poll[vk] = false;
    for (int place = keyboard_holds ? key_places : 0; place < input_places && !down; ++place)
        down = held_as[place] != 0 && actions[held_as[place] - 1].game_vk == vk;
    return down || (keyboard_holds && keyboard_holds(vk)) || (pad_holds && pad_holds(vk));
}

bool keys_watched() { return watching() || source == key_source::watched_in_page; }

int answer_key_down(int vk)
{
    if (vk <= 0 || vk >= 256)
        return 0;
    if (source == key_source::script)
        return script_key_down(vk) ? 1 : 0;
    if ((watching() || source == key_source::watched_in_page) && vk != VK_ESCAPE)
        return script_key_down(vk) ? 1 : 0;
    if (source == key_source::watched_in_page && script_key_down(vk))
        return 1;
    return player_holds(vk) ? 1 : 0;
}
