// The window's event handler: which events pause, resume and end the game,
// and how the key presses it is handed are latched for the game's polls.
// Only events that touch no window and no OpenGL are fed.
#include "platform/platform.h"
#include "desktop/window.h"

#include <gtest/gtest.h>

TEST(WindowProc, EventsSetActiveAndQuit)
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
        window_proc(event);
        EXPECT_EQ(window_active, c.active_after) << "event " << c.type << "/" << int(c.window_event);
        EXPECT_EQ(quit_requested, c.quit_after) << "event " << c.type << "/" << int(c.window_event);
    }
}

// A key-down event between two polls reads as down at the next poll of that
// key, though the keyboard state (no real keyboard here) says up; after that
// poll it reads as its state again. Other keys are not touched.
TEST(WindowProc, KeyPressesLatchedUntilTheirPoll)
{
    struct {
        SDL_Scancode pressed;
        int vk_polled;
        int first_poll, second_poll;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 1, 0},
        {SDL_SCANCODE_F2, VK_F2, 1, 0},
        {SDL_SCANCODE_Z, VK_Z, 1, 0},
        {SDL_SCANCODE_X, VK_X, 1, 0},
        {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 1, 0},
        {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 1, 0},
        {SDL_SCANCODE_Z, VK_X, 0, 0},                // another key's press
        {SDL_SCANCODE_A, VK_ESCAPE, 0, 0},           // a key the game does not poll
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = c.pressed;
        quit_requested = 0;
        window_proc(event);
        window_proc(event); // a repeat is the same press
        EXPECT_EQ(platform_key_down(c.vk_polled), c.first_poll) << "scancode " << c.pressed << ", key " << c.vk_polled;
        EXPECT_EQ(platform_key_down(c.vk_polled), c.second_poll) << "scancode " << c.pressed << ", key " << c.vk_polled;
        EXPECT_EQ(quit_requested, 0);
        for (int vk : {VK_ESCAPE, VK_F2, VK_Z, VK_X, VK_OEM_COMMA, VK_OEM_PERIOD})
            platform_key_down(vk); // the next case starts with nothing latched
    }
}

// A pad's button press is latched for the key it stands for, as a key press
// is: it reads as down at that key's next poll though no pad is open, and only
// for that key. Buttons that stand for no key latch nothing.
TEST(WindowProc, PadButtonPressesLatchTheirKeys)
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
        {SDL_CONTROLLER_BUTTON_Y, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0},
    };
    for (const auto& c : cases) {
        SDL_Event event{};
        event.type = SDL_CONTROLLERBUTTONDOWN;
        event.cbutton.button = static_cast<Uint8>(c.button);
        quit_requested = 0;
        window_proc(event);
        for (int vk : keys)
            EXPECT_EQ(platform_key_down(vk), vk == c.vk ? 1 : 0) << "button " << c.button << ", key " << vk;
        for (int vk : keys)
            EXPECT_EQ(platform_key_down(vk), 0) << "button " << c.button << ", key " << vk << " at the second poll";
        EXPECT_EQ(quit_requested, 0);
    }
}
