// The window's event handler: which events pause, resume and end the game,
// and how the key presses it is handed are latched for the game's polls.
// Only events that touch no window and no OpenGL are fed.
#include "platform/platform.h"
#include "desktop/window.h"
#include "common/actions.h"

#include <gtest/gtest.h>

TEST(HandleEvent, EventsSetActiveAndQuit)
{
    struct {
        Uint32 type;
        Uint8 window_event;
        unsigned char active_before, active_after;
        int quit_after;
    } cases[] = {
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, 1, 0, 0},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN, 1, 0, 0},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, 0, 1, 0},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, 0, 1, 0},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED, 0, 1, 0},
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, 1, 1, 0}, // another window's focus is no pause
        {SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, 1, 1, 1},
        {SDL_QUIT, 0, 1, 1, 1},
        {SDL_KEYDOWN, 0, 1, 1, 0}, // a key is latched for its poll, nothing else
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = c.type;
        event.window.event = c.window_event;
        window_active = c.active_before;
        quit_requested = 0;
        handle_event(event);
        EXPECT_EQ(window_active, c.active_after) << "event " << c.type << "/" << int(c.window_event);
        EXPECT_EQ(quit_requested, c.quit_after) << "event " << c.type << "/" << int(c.window_event);
    }
}

// A key's press is latched for its action's game key: the first poll after a
// press and release reads the key as down, the second as up. The key is
// known by the label its keycode gives, wherever it sits (z at the place of W
// thrusts, w at the place of Z does not). Other keys are not touched.
TEST(HandleEvent, KeyPressesLatchedByLabelUntilTheirPoll)
{
    struct {
        SDL_Keycode label;
        SDL_Scancode place;
        int vk_polled;
        int first_poll;
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VK_ESCAPE, 1},
        {SDLK_F2, SDL_SCANCODE_F2, VK_F2, 1},
        {SDLK_z, SDL_SCANCODE_Z, VK_Z, 1},
        {SDLK_x, SDL_SCANCODE_X, VK_X, 1},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, VK_OEM_COMMA, 1},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 1},
        {SDLK_z, SDL_SCANCODE_W, VK_Z, 1},     // AZERTY: Z where US has W
        {SDLK_w, SDL_SCANCODE_Z, VK_Z, 0},     // ... and W where US has Z
        {SDLK_z, SDL_SCANCODE_Y, VK_Z, 1},     // QWERTZ
        {SDLK_z, SDL_SCANCODE_Z, VK_X, 0},     // another key's press
        {SDLK_a, SDL_SCANCODE_A, VK_ESCAPE, 0}, // a key the game does not poll
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = c.label;
        event.key.keysym.scancode = c.place;
        quit_requested = 0;
        handle_event(event);
        event.key.repeat = 1;
        handle_event(event); // a repeat is the same press
        event.type = event.key.type = SDL_KEYUP;
        event.key.repeat = 0;
        handle_event(event);
        EXPECT_EQ(platform_key_down(c.vk_polled), c.first_poll) << "key " << c.label << " at " << c.place;
        EXPECT_EQ(platform_key_down(c.vk_polled), 0) << "key " << c.label << " at " << c.place;
        EXPECT_EQ(quit_requested, 0);
        for (int vk : {VK_ESCAPE, VK_F2, VK_Z, VK_X, VK_OEM_COMMA, VK_OEM_PERIOD})
            platform_key_down(vk); // the next case starts with nothing latched
    }
}

// A held key is released by its place: the layout may give another label by
// the release (a layout switch while it is held), and the key still lets go.
// Losing the keyboard lets go of every key.
TEST(HandleEvent, HeldKeyReleasedByItsPlace)
{
    SDL_Event event{};
    event.type = event.key.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_z;
    event.key.keysym.scancode = SDL_SCANCODE_W;
    handle_event(event);
    EXPECT_EQ(platform_key_down(VK_Z), 1);
    EXPECT_EQ(platform_key_down(VK_Z), 1) << "a held key reads as down at every poll";
    event.type = event.key.type = SDL_KEYUP;
    event.key.keysym.sym = SDLK_w;
    handle_event(event);
    EXPECT_EQ(platform_key_down(VK_Z), 0) << "stuck after its release with another label";

    event.type = event.key.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_x;
    event.key.keysym.scancode = SDL_SCANCODE_X;
    handle_event(event);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    handle_event(focus);
    platform_key_down(VK_X); // the latched press
    EXPECT_EQ(platform_key_down(VK_X), 0) << "held after the focus went";
}

// P and the Pause key switch the pause on their press, not on a repeat.
TEST(HandleEvent, PauseKeysSwitchThePause)
{
    pause_on = false;
    for (auto key : {std::make_pair(SDLK_p, SDL_SCANCODE_P), std::make_pair(SDLK_PAUSE, SDL_SCANCODE_PAUSE)}) {
        SDL_Event event{};
        event.type = event.key.type = SDL_KEYDOWN;
        event.key.keysym.sym = key.first;
        event.key.keysym.scancode = key.second;
        handle_event(event);
        EXPECT_TRUE(pause_on);
        event.key.repeat = 1;
        handle_event(event);
        EXPECT_TRUE(pause_on) << "a repeat switched the pause";
        event.type = event.key.type = SDL_KEYUP;
        event.key.repeat = 0;
        handle_event(event);
        event.type = event.key.type = SDL_KEYDOWN;
        handle_event(event);
        EXPECT_FALSE(pause_on);
        event.type = event.key.type = SDL_KEYUP;
        handle_event(event);
    }
}

// A pad's button press is latched for the key it stands for, as a key press
// is: it reads as down at that key's next poll though no pad is open, and only
// for that key. Buttons that stand for no key latch nothing.
TEST(HandleEvent, PadButtonPressesLatchTheirKeys)
{
    const int keys[] = {VK_Z, VK_OEM_COMMA, VK_OEM_PERIOD, VK_X, VK_F2, VK_ESCAPE};
    struct {
        SDL_GameControllerButton button;
        int vk; // 0: none
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, VK_Z},
        {SDL_CONTROLLER_BUTTON_B, VK_X},
        {SDL_CONTROLLER_BUTTON_X, VK_X},
        {SDL_CONTROLLER_BUTTON_START, VK_F2},
        {SDL_CONTROLLER_BUTTON_BACK, VK_ESCAPE},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, VK_OEM_COMMA},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, VK_OEM_PERIOD},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = static_cast<Uint8>(c.button);
        quit_requested = 0;
        handle_event(event);
        for (int vk : keys)
            EXPECT_EQ(platform_key_down(vk), vk == c.vk ? 1 : 0) << "button " << c.button << ", key " << vk;
        for (int vk : keys)
            EXPECT_EQ(platform_key_down(vk), 0) << "button " << c.button << ", key " << vk << " at the second poll";
        EXPECT_EQ(quit_requested, 0);
    }
    // The north button and Guide press no game key: they switch the pause.
    pause_on = false;
    for (auto button : {SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_GUIDE}) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = static_cast<Uint8>(button);
        handle_event(event);
        EXPECT_TRUE(pause_on) << "button " << button;
        for (int vk : keys)
            EXPECT_EQ(platform_key_down(vk), 0) << "button " << button << ", key " << vk;
        handle_event(event);
        EXPECT_FALSE(pause_on) << "button " << button << " pressed again";
    }
}
