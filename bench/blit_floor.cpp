// vantor-blit-floor: the CPU-use yardstick of the game window. A 640 x 480
// window with the game's pixel format that, on the game's own 60 Hz tick,
// only clears, draws one fixed frame with glDrawPixels and swaps: what any
// frame of the game costs at the least.
//   vantor-blit-floor [SECONDS] [--changing]   (until closed without SECONDS)
// --changing flips one pixel a tick: the renderer then cannot reuse the last
// tick's upload of an unchanged picture, as it can for a fixed frame.
#include "platform/pace.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    bool changing = argc > 2 && std::strcmp(argv[2], "--changing") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("Vantor blit floor", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return 1;
    SDL_GL_SetSwapInterval(1);

    // A fixed picture: broad bands of white and black like a cave view.
    std::vector<unsigned char> frame(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c)
                frame[(y * 640 + x) * 3 + c] = ((x / 40 + y / 30) % 3 == 0) ? 255 : 0;

    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    const std::uint64_t tick = freq / step_hz;
    const std::uint64_t start = SDL_GetPerformanceCounter();
    std::uint64_t next_due = start;
    for (bool running = true; running;) {
        SDL_Event e;
        if (SDL_PollEvent(&e)) {
            running = !(e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE));
            continue;
        }
        std::uint64_t now = SDL_GetPerformanceCounter();
        if (seconds > 0 && static_cast<double>(now - start) >= seconds * static_cast<double>(freq))
            break;
        if (!take_due_tick(now, tick, next_due)) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(ms_until(now, next_due, freq)));
            continue;
        }
        // At the default raster position, the bottom-left corner, as the game draws.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        if (changing)
            frame[(next_due / tick) % frame.size()] ^= 0xFF;
        glDrawPixels(640, 480, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        glEnable(GL_TEXTURE_2D);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
