// The viewport, the projection, the fixed state and the frame's pixel
// rectangle, in fixed-function OpenGL 1.1 and GLU: the same calls on every
// OpenGL platform; the renderer test.
#include "gl/gl_scene.h"

#include "raster/frame.h"

#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h> // the calling conventions GL/gl.h names
#endif
#include <GL/gl.h>
#include <GL/glu.h>

// Sets up fixed-function OpenGL state and copies a finished pixel frame to the window.
// resize_scene and init_gl only set context state, while draw_frame_at relies on the raster
// position still being where the last call left it, and puts it back after drawing. All but the
// renderer test need a current context.
void resize_scene(int width, int height)
{
    // Height 0 would make the aspect ratio below a division by zero.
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

void draw_frame_at(const unsigned char* frame, frame_place place, void (*swap)())
{
    const auto zoom = static_cast<float>(place.scale);
    const auto dx = static_cast<float>(place.x), dy = static_cast<float>(place.y);
    glDisable(GL_TEXTURE_2D);
    glPixelZoom(zoom, zoom);
    const bool moved = place.x != 0 || place.y != 0;
    if (moved)
        glBitmap(0, 0, 0.0f, 0.0f, dx, dy, nullptr);
    glDrawPixels(frame_w, frame_h, GL_RGB, GL_UNSIGNED_BYTE, frame);
    // The moves add up: without this step back, an x of 10 would become 20 on the next frame.
    if (moved)
        glBitmap(0, 0, 0.0f, 0.0f, -dx, -dy, nullptr);
    if (swap)
        swap();
    glEnable(GL_TEXTURE_2D);
}

bool software_renderer(const char* renderer)
{
    // glGetString gives null when it fails; that counts as not software.
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "GDI Generic"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}
