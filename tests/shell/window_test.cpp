// The window's event handler: which events pause, resume and end the game.
// Only state-changing events are fed; none of them touches OpenGL.
#include "shell/window.h"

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
        {SDL_KEYDOWN, 0, 1, 1, 0}, // keys are polled, not handled here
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
