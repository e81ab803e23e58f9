// The gamepads on SDL's game-controller API: the open pads by their joystick
// instance, what each button and direction stands for, and the reading of a
// key from all of them together.
#include "desktop/gamepad.h"
#include "common/actions.h"
#include "common/input.h"
#include "platform/platform.h"

// The pads open now; more than this many at once are not read.
constexpr int max_pads = 8;
static SDL_GameController* pads[max_pads];

// How far the left stick must lean (of 32767) to turn the ship.
constexpr Sint16 stick_lean = 16384;

// The key a button stands for, pad_pause for the pausing ones, or 0.
static int key_of_button(int button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return VK_Z;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_X:
        return VK_X;
    case SDL_CONTROLLER_BUTTON_START:
        return VK_F2;
    case SDL_CONTROLLER_BUTTON_BACK:
        return VK_ESCAPE;
    case SDL_CONTROLLER_BUTTON_Y:
    case SDL_CONTROLLER_BUTTON_GUIDE:
        return pad_pause;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return VK_OEM_COMMA;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return VK_OEM_PERIOD;
    default:
        return 0;
    }
}

void gamepads_start()
{
    // The pads already plugged in arrive as device-added events.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    set_pad_reader(gamepad_holds);
}


// Opens the pad at device index, unless it is open already or no slot is free.
static void open_pad(int index)
{
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    for (SDL_GameController* pad : pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id)
            return;
    for (SDL_GameController*& pad : pads)
        if (!pad) {
            pad = SDL_GameControllerOpen(index);
            return;
        }
}

// Closes the pad of joystick instance id, if it is open.
static void close_pad(SDL_JoystickID id)
{
    for (SDL_GameController*& pad : pads)
        if (pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}

void gamepad_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
        open_pad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close_pad(event.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        post_pad_press(key_of_button(event.cbutton.button));
        break;
    default:
        break;
    }
}

bool gamepad_holds(int vk)
{
    for (SDL_GameController* pad : pads) {
        if (!pad)
            continue;
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (key_of_button(b) == vk && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)))
                return true;
        const Sint16 lean = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        if ((vk == VK_OEM_COMMA && lean <= -stick_lean) || (vk == VK_OEM_PERIOD && lean >= stick_lean))
            return true;
    }
    return false;
}

void gamepads_stop()
{
    for (SDL_GameController*& pad : pads)
        if (pad) {
            SDL_GameControllerClose(pad);
            pad = nullptr;
        }
}
