// vantor-blit-floor: the CPU-use yardstick of the game window. A 640 x 480
// window that, 60 times a second, only clears, draws one fixed frame with
// glDrawPixels and swaps: what any frame of the game costs at the least.
//   vantor-blit-floor [SECONDS]   (runs until closed when no time is given)
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_Window* window = SDL_CreateWindow("Vantor blit floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                          480, SDL_WINDOW_OPENGL);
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

    const Uint64 hz = SDL_GetPerformanceFrequency();
    const Uint64 tick = hz / 60;
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 next = start;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        Uint64 now = SDL_GetPerformanceCounter();
        if (seconds > 0 && static_cast<double>(now - start) >= seconds * static_cast<double>(hz))
            break;
        if (now < next) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>((next - now) * 1000 / hz));
            continue;
        }
        next += tick;
        if (now > next + 4 * tick)
            next = now + tick;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_TEXTURE_2D);
        glRasterPos2i(-1, -1);
        glDrawPixels(640, 480, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
        glEnable(GL_TEXTURE_2D);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
