// The game pads through XInput: the library found at run time, the state of
// each of its four users, the buttons' presses posted and the held buttons
// and stick answered as the game's keys, with the desktop game's mapping.
#include "win32/pad.h"

#include "common/actions.h"
#include "common/input.h"
#include "platform/platform.h" // before <windows.h>: see win32/window.h
#include "win32/window.h"      // window_handle

#include <windows.h>
#include <xinput.h>

namespace {

using get_state_function = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
get_state_function get_state = nullptr;

// What a user's pad held at the last poll.
struct pad_state {
    bool connected = false;
    WORD buttons = 0;
    SHORT lean = 0;          // the left stick's x
    DWORD looked_at = 0;     // GetTickCount of the last look at a slot with no pad
    bool looked = false;
};
pad_state pads[XUSER_MAX_COUNT];

// How far the left stick must lean (of 32767) to turn the ship, as on the desktop.
constexpr SHORT stick_lean = 16384;

// How often a slot with no pad is looked at again: XInput is slow to say so.
constexpr DWORD replug_ms = 1000;

// The key a button stands for, pad_pause for the pausing one, or 0.
int key_of_button(WORD button)
{
    switch (button) {
    case XINPUT_GAMEPAD_A:
        return VK_Z;
    case XINPUT_GAMEPAD_B:
    case XINPUT_GAMEPAD_X:
        return VK_X;
    case XINPUT_GAMEPAD_START:
        return VK_F2;
    case XINPUT_GAMEPAD_BACK:
        return VK_ESCAPE;
    case XINPUT_GAMEPAD_Y:
        return pad_pause;
    case XINPUT_GAMEPAD_DPAD_LEFT:
        return VK_OEM_COMMA;
    case XINPUT_GAMEPAD_DPAD_RIGHT:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}


bool pads_hold(int vk)
{
    for (const pad_state& pad : pads) {
        if (!pad.connected)
            continue;
        for (WORD bit = 1; bit != 0; bit = static_cast<WORD>(bit << 1))
            if ((pad.buttons & bit) && key_of_button(bit) == vk)
                return true;
        if ((vk == VK_OEM_COMMA && pad.lean <= -stick_lean) || (vk == VK_OEM_PERIOD && pad.lean >= stick_lean))
            return true;
    }
    return false;
}

} // namespace

void pads_start()
{
    for (const char* library : {"xinput1_4.dll", "xinput9_1_0.dll"}) {
        if (HMODULE module = LoadLibraryA(library)) {
            get_state = reinterpret_cast<get_state_function>(
                reinterpret_cast<void*>(GetProcAddress(module, "XInputGetState")));
            if (get_state)
                break;
            FreeLibrary(module);
        }
    }
    if (get_state)
        set_pad_reader(pads_hold);
}

void poll_pads()
{
    if (!get_state)
        return;
    // Like the keyboard's keys, a pad steers only the game in front.
    const bool in_front = window_handle && GetForegroundWindow() == window_handle;
    const DWORD now = GetTickCount();
    for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
        pad_state& pad = pads[user];
        if (!pad.connected && pad.looked && now - pad.looked_at < replug_ms)
            continue;
        XINPUT_STATE state{};
        const bool connected = get_state(user, &state) == ERROR_SUCCESS;
        if (!connected) {
            pad = pad_state{};
            pad.looked = true;
            pad.looked_at = now;
            continue;
        }
        const WORD held = in_front ? state.Gamepad.wButtons : 0;
        const WORD pressed = static_cast<WORD>(held & ~pad.buttons);
        for (WORD bit = 1; bit != 0; bit = static_cast<WORD>(bit << 1))
            if (pressed & bit)
                post_pad_press(key_of_button(bit));
        pad.connected = true;
        pad.buttons = held;
        pad.lean = in_front ? state.Gamepad.sThumbLX : 0;
    }
}
