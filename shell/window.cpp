// Window and OpenGL context: SDL2 opens the window and makes the context, the
// rest is fixed-function OpenGL 1.1 and GLU. Every failure of creation or
// take-down has its own fixed text.
#include "shell/window.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstring>

SDL_Window* window_handle = nullptr;
SDL_GLContext render_context = nullptr;
unsigned char window_active = 1;
int quit_requested = 0;

void show_message(const char* caption, const char* text, bool warning)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    SDL_ShowSimpleMessageBox(warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr);
}

// Releases what is held, then shows the creation failure; always false.
static bool fail_with(const char* text)
{
    kill_window();
    show_message("ERROR", text, true);
    return false;
}

// True when SDL could open only a video driver that shows nothing.
static bool headless_video_driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool create_window(const char* title, int width, int height, int bits)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        show_message("ERROR", "Failed To Register The Window Class.", true);
        return false;
    }
    if (headless_video_driver()) {
        SDL_Quit();
        show_message("ERROR", "Failed To Register The Window Class.", true);
        return false;
    }

    // The pixel format: double-buffered RGBA, at least the colour bits asked
    // for (16 is 5/6/5; any deeper format will do, as the request is a hint),
    // a 16-bit depth buffer, and a context that keeps the fixed-function pipeline.
    const int red = bits > 16 ? 8 : 5, green = bits > 16 ? 8 : 6, blue = bits > 16 ? 8 : 5;
    if (SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) != 0 || SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red) != 0 || SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY) != 0)
        return fail_with("Can't Find A Suitable PixelFormat.");

    window_handle = SDL_CreateWindow(title, 0, 0, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (!window_handle)
        return fail_with("Window Creation Error.");

    render_context = SDL_GL_CreateContext(window_handle);
    if (!render_context)
        return fail_with("Can't Create A GL Rendering Context.");
    if (SDL_GL_MakeCurrent(window_handle, render_context) != 0)
        return fail_with("Can't Activate The GL Rendering Context.");
    SDL_GL_SetSwapInterval(1); // vsync where the driver offers it; the tick paces the game either way

    SDL_ShowWindow(window_handle);
    SDL_RaiseWindow(window_handle);
    SDL_DisableScreenSaver();

    resize_scene(width, height);
    if (!init_gl())
        return fail_with("Initialization Failed.");
    return true;
}

void kill_window()
{
    if (render_context) {
        if (SDL_GL_MakeCurrent(window_handle, nullptr) != 0)
            show_message("SHUTDOWN ERROR", "Release Of DC And RC Failed.", false);
        SDL_GL_DeleteContext(render_context);
        render_context = nullptr;
    }
    if (window_handle) {
        SDL_DestroyWindow(window_handle);
        window_handle = nullptr;
    }
    SDL_Quit();
}

void window_proc(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        quit_requested = 1;
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
        return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        window_active = 0;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        window_active = 1;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        quit_requested = 1;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_handle, &w, &h);
        resize_scene(w, h);
        break;
    }
    default:
        break;
    }
}

void swap_buffers() { SDL_GL_SwapWindow(window_handle); }

void resize_scene(int width, int height)
{
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(width) / static_cast<double>(height), static_cast<double>(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool init_gl()
{
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    return true;
}
