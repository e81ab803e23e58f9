// vantor-blit-floor: the CPU-use yardsticks of the game window. A 640 x 480
// window that, on the game's own 60 Hz tick, only puts a frame on the screen:
// what any frame of the game costs at the least on each presentation path.
//   vantor-blit-floor [SECONDS] [--changing | --surface | --surface-native]
// (until closed without SECONDS)
// By default, with the game's pixel format and the OpenGL calls it has always
// made: clear, one fixed frame with glDrawPixels, swap. --changing flips one
// pixel a tick, so the renderer cannot reuse the last tick's upload of an
// unchanged picture: that presentation of a changing frame. --surface writes a
// whole frame of the game's format (640 x 480 RGB, row 0 at the bottom) each
// tick, the picture scrolled a row a tick, and puts it through the SDL window
// surface (framebuffer acceleration off, no OpenGL) as the game's surface path
// does. --surface-native writes the scrolled picture straight into the
// surface, each row copied from a picture held in the surface's own pixel
// format: the least any changing picture costs on that path.
// The one front-end file it builds against is the desktop game's surface
// conversion (desktop/present.h), which is what --surface measures: the
// yardstick must run the game's own code, not a copy of it.
#include "platform/pace.h"
#include "desktop/present.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// A fixed picture: broad bands of white and black like a cave view.
static bool white_at(int x, int y) { return (x / 40 + y / 30) % 3 == 0; }

// The window and, on OpenGL, its context as the game has always made them.
static SDL_Window* open_gl_window(SDL_GLContext& context)
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("Vantor blit floor", 0, 0, 640, 480, SDL_WINDOW_OPENGL);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return nullptr;
    SDL_GL_SetSwapInterval(1);
    return window;
}

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    bool changing = argc > 2 && std::strcmp(argv[2], "--changing") == 0;
    bool game_format = argc > 2 && std::strcmp(argv[2], "--surface") == 0;
    bool surface = game_format || (argc > 2 && std::strcmp(argv[2], "--surface-native") == 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GLContext context = nullptr;
    SDL_Window* window = nullptr;
    SDL_Surface* screen = nullptr;
    if (surface) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow("Vantor surface floor", 0, 0, 640, 480, 0);
        screen = window ? SDL_GetWindowSurface(window) : nullptr;
        if (!screen)
            return 1;
    } else if (!(window = open_gl_window(context))) {
        return 1;
    }

    // The OpenGL frame as RGB bytes; the surface's in its own pixels.
    std::vector<unsigned char> frame(640 * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int k = 0; k < 3; ++k)
                frame[(y * 640 + x) * 3 + k] = white_at(x, y) ? 255 : 0;
    std::vector<unsigned char> moving(game_format ? frame.size() : 0);
    const int bytes_per_pixel = screen ? screen->format->BytesPerPixel : 0;
    std::vector<Uint8> native(static_cast<size_t>(640 * 480 * bytes_per_pixel));
    for (int y = 0; y < 480 && screen; ++y)
        for (int x = 0; x < 640; ++x) {
            const Uint8 c = white_at(x, y) ? 255 : 0;
            const Uint32 v = SDL_MapRGB(screen->format, c, c, c);
            std::memcpy(&native[static_cast<size_t>((y * 640 + x) * bytes_per_pixel)], &v, bytes_per_pixel);
        }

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
        const std::uint64_t scroll = next_due / tick;
        if (game_format) {
            for (int y = 0; y < 480; ++y)
                std::memcpy(&moving[static_cast<size_t>(y) * 1920], &frame[(y + scroll) % 480 * 1920], 1920);
            write_frame_to_surface(screen, moving.data(), place_frame(screen->w, screen->h, 1, false));
            SDL_UpdateWindowSurface(window);
            continue;
        }
        if (surface) {
            for (int y = 0; y < 480; ++y)
                std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch,
                            &native[static_cast<size_t>((y + scroll) % 480 * 640 * bytes_per_pixel)],
                            static_cast<size_t>(640 * bytes_per_pixel));
            SDL_UpdateWindowSurface(window);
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
    if (context)
        SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
