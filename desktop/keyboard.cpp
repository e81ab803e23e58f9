// The desktop game's keyboard: SDL's key events as the game's key codes (by
// the key's label, or its place where the layout has no key of that label),
// posted to the input seam (common/input.h) at the scancode's place.
#include "desktop/keyboard.h"

#include "common/input.h"
#include "common/key_names.h"

// The SDL keycode (what the key's label gives, unshifted) and the scancode
// (its place on a US keyboard) of the key of virtual-key code vk; false for a
// key SDL has no code for.
static bool sdl_codes_of(int vk, SDL_Keycode& label, SDL_Scancode& place)
{
    if (vk >= 'A' && vk <= 'Z') {
        label = 'a' + (vk - 'A');
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
        return true;
    }
    if (vk >= '1' && vk <= '9') {
        label = vk;
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
        return true;
    }
    if (vk >= 0x70 && vk <= 0x7B) {
        place = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - 0x70));
        label = SDL_SCANCODE_TO_KEYCODE(place);
        return true;
    }
    static const struct {
        int vk;
        SDL_Scancode place;
        SDL_Keycode label; // 0: the scancode's own keycode
    } others[] = {
        {'0', SDL_SCANCODE_0, '0'},           {0xBC, SDL_SCANCODE_COMMA, ','},
        {0xBE, SDL_SCANCODE_PERIOD, '.'},     {0xBD, SDL_SCANCODE_MINUS, '-'},
        {0xBB, SDL_SCANCODE_EQUALS, '='},     {0xBA, SDL_SCANCODE_SEMICOLON, ';'},
        {0xBF, SDL_SCANCODE_SLASH, '/'},      {0xC0, SDL_SCANCODE_GRAVE, '`'},
        {0xDB, SDL_SCANCODE_LEFTBRACKET, '['}, {0xDC, SDL_SCANCODE_BACKSLASH, '\\'},
        {0xDD, SDL_SCANCODE_RIGHTBRACKET, ']'}, {0xDE, SDL_SCANCODE_APOSTROPHE, '\''},
        {0x20, SDL_SCANCODE_SPACE, ' '},      {0x0D, SDL_SCANCODE_RETURN, SDLK_RETURN},
        {0x09, SDL_SCANCODE_TAB, SDLK_TAB},   {0x08, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
        {0x1B, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE}, {0x13, SDL_SCANCODE_PAUSE, 0},
        {0x25, SDL_SCANCODE_LEFT, 0},         {0x26, SDL_SCANCODE_UP, 0},
        {0x27, SDL_SCANCODE_RIGHT, 0},        {0x28, SDL_SCANCODE_DOWN, 0},
        {0x2D, SDL_SCANCODE_INSERT, 0},       {0x2E, SDL_SCANCODE_DELETE, SDLK_DELETE},
        {0x24, SDL_SCANCODE_HOME, 0},         {0x23, SDL_SCANCODE_END, 0},
        {0x21, SDL_SCANCODE_PAGEUP, 0},       {0x22, SDL_SCANCODE_PAGEDOWN, 0},
        {0xA0, SDL_SCANCODE_LSHIFT, 0},       {0xA1, SDL_SCANCODE_RSHIFT, 0},
        {0xA2, SDL_SCANCODE_LCTRL, 0},        {0xA3, SDL_SCANCODE_RCTRL, 0},
        {0xA4, SDL_SCANCODE_LALT, 0},         {0xA5, SDL_SCANCODE_RALT, 0},
    };
    for (const auto& o : others)
        if (o.vk == vk) {
            place = o.place;
            label = o.label ? o.label : SDL_SCANCODE_TO_KEYCODE(o.place);
            return true;
        }
    return false;
}

// The virtual-key code of the key of an event: the key whose label gives the
// event's keycode, or else the key whose US place is the event's scancode
// when no key of the layout gives that key's label; 0 for a key without a name.
static int key_of_event(SDL_Keycode label, SDL_Scancode place)
{
    SDL_Keycode key_label = 0;
    SDL_Scancode key_place = SDL_SCANCODE_UNKNOWN;
    for (int i = 0; i < key_name_count; ++i)
        if (sdl_codes_of(key_names[i].vk, key_label, key_place) && key_label == label)
            return key_names[i].vk;
    // No key of the layout gives the label: the key at its place stands in.
    for (int i = 0; i < key_name_count; ++i)
        if (sdl_codes_of(key_names[i].vk, key_label, key_place) && key_place == place &&
            SDL_GetScancodeFromKey(key_label) == SDL_SCANCODE_UNKNOWN)
            return key_names[i].vk;
    return 0;
}

static_assert(SDL_NUM_SCANCODES <= key_places, "every scancode is a keyboard's place");

void key_event(const SDL_KeyboardEvent& event)
{
    const SDL_Scancode place = event.keysym.scancode;
    if (place <= SDL_SCANCODE_UNKNOWN || place >= SDL_NUM_SCANCODES)
        return;
    const bool down = event.type == SDL_KEYDOWN;
    post_key(down ? key_of_event(event.keysym.sym, place) : 0, place, down, event.repeat != 0);
}
