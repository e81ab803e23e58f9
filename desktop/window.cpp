// Window and OpenGL context: SDL2 opens the window and makes the context, the
// rest is fixed-function OpenGL 1.1 and GLU; on a software renderer, or when
// asked, the window shows its frames through its SDL surface instead. Every
// failure of creation or take-down has its own fixed text.
#include "desktop/window.h"

#include "gl/gl_scene.h"
#include "system/system.h"
#include "desktop/gamepad.h"
#include "desktop/keyboard.h"
#include "common/input.h"
#include "desktop/present.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <cstring>
#include <string>

SDL_Window* window_handle = nullptr;
SDL_GLContext render_context = nullptr;
unsigned char window_active = 1;
bool surface_needs_clear = false;
volatile std::sig_atomic_t quit_requested = 0;
volatile std::sig_atomic_t quit_signalled = 0;

void show_message(const char* caption, const char* text, bool warning, const char* reason)
{
    if (reason && *reason)
        std::fprintf(stderr, "%s: %s SDL: %s\n", caption, text, reason);
    else
        std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    // A box ended from outside (SIGTERM, Ctrl-C, the terminal closed) ends the
    // game with exit code 1, as the failures the boxes report do, and takes
    // the box (drawn by a child process) along.
    exit_on_signals_during_box(1);
    SDL_ShowSimpleMessageBox(warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr);
    until_box_closed();
}

// Releases what is held, then shows the creation failure with SDL's reason,
// taken before the take-down can replace it; always false.
static bool fail_with(const char* text)
{
    const std::string reason = SDL_GetError();
    close_window();
    show_message("ERROR", text, true, reason.c_str());
    return false;
}

// True when SDL could open only a video driver that shows nothing.
static bool headless_video_driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

// Turns the window over to its SDL surface with framebuffer acceleration off,
// so frames go to the X server as plain images; the context is released once
// the surface exists. False, with OpenGL left as it was, when there is none.
static bool use_window_surface()
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(window_handle);
    if (!surface)
        return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (render_context) {
        SDL_GL_MakeCurrent(window_handle, nullptr);
        SDL_GL_DeleteContext(render_context);
        render_context = nullptr;
    }
    surface_path = true;
    return true;
}

// The window of --present surface: no OpenGL asked for at all.
static bool create_surface_window(const char* title, int width, int height, Uint32 fullscreen)
{
    window_handle =
        SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | fullscreen);
    if (!window_handle)
        return fail_with("Window Creation Error.");
    if (!use_window_surface())
        return fail_with("Can't Create A GL Device Context.");
    SDL_ShowWindow(window_handle);
    SDL_RaiseWindow(window_handle);
    SDL_DisableScreenSaver();
    return true;
}

bool open_window(const char* title, int width, int height, present_request present, bool fullscreen)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        show_message("ERROR", "Failed To Register The Window Class.", true, SDL_GetError());
        return false;
    }
    if (headless_video_driver()) {
        const std::string reason = std::string("the video driver ") + SDL_GetCurrentVideoDriver() + " shows nothing";
        SDL_Quit();
        show_message("ERROR", "Failed To Register The Window Class.", true, reason.c_str());
        return false;
    }
    gamepads_start();
    const Uint32 whole_display = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    if (present == present_request::surface)
        return create_surface_window(title, width, height, whole_display);

    // The pixel format: double-buffered RGBA of at least 16 colour bits (5/6/5;
    // any deeper format will do, as the request is a hint), a 16-bit depth
    // buffer, and the OpenGL the game calls: 1.1, no profile, which any 1.x
    // or later context provides.
    if (SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1) != 0 || SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5) != 0 || SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5) != 0 || SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1) != 0 ||
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1) != 0)
        return fail_with("Can't Find A Suitable PixelFormat.");

    window_handle = SDL_CreateWindow(title, 0, 0, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | whole_display);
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

    int drawable_w = 0, drawable_h = 0;
    SDL_GL_GetDrawableSize(window_handle, &drawable_w, &drawable_h);
    resize_scene(drawable_w, drawable_h);
    if (!init_gl())
        return fail_with("Initialization Failed.");

    // A working context has shown what the machine has: on a software
    // rasterizer the surface gives the same picture for a tenth of the CPU
    // or less (the depth buffer, its clear and its test change no pixel).
    if (present == present_request::automatic &&
        software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
        use_window_surface();
    return true;
}

void close_window()
{
    gamepads_stop();
    if (render_context) {
        if (SDL_GL_MakeCurrent(window_handle, nullptr) != 0)
            show_message("SHUTDOWN ERROR", "Release Of DC And RC Failed.", false, SDL_GetError());
        SDL_GL_DeleteContext(render_context);
        render_context = nullptr;
    }
    if (window_handle) {
        SDL_DestroyWindow(window_handle);
        window_handle = nullptr;
    }
    surface_path = false;
    SDL_Quit();
}

bool quit_pending()
{
    if (quit_requested)
        return true;
    SDL_PumpEvents();
    SDL_Event events[64];
    if (SDL_PeepEvents(events, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0)
        return true;
    int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int k = 0; k < n; ++k)
        if (events[k].window.event == SDL_WINDOWEVENT_CLOSE)
            return true;
    n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int k = 0; k < n; ++k)
        if (events[k].key.keysym.scancode == SDL_SCANCODE_ESCAPE)
            return true;
    return false;
}

void handle_event(const SDL_Event& event)
{
    if (event.type == SDL_QUIT) {
        quit_requested = 1;
        return;
    }
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat)
            toggle_fullscreen();
        key_event(event.key);
        return;
    }
    if (event.type != SDL_WINDOWEVENT) {
        gamepad_event(event);
        return;
    }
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
    case SDL_WINDOWEVENT_FOCUS_LOST:
        post_release_keys();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        quit_requested = 1;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The surface path sends only the rows a frame changes: what the
        // window lost is drawn and sent whole with the next frame.
        if (surface_path)
            surface_needs_clear = true;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        if (surface_path) {
            surface_needs_clear = true;
            break;
        }
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_handle, &w, &h);
        resize_scene(w, h);
        break;
    }
    default:
        break;
    }
}

void toggle_fullscreen()
{
    if (!window_handle)
        return;
    const bool on = (SDL_GetWindowFlags(window_handle) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_handle, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    surface_needs_clear = true;
}
