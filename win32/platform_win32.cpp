// The platform seam on Win32: the window's clear, the frame on the chosen
// path, and the waits, during which the window's messages (its keys among
// them, win32/window.cpp) are still taken.
#include "win32/gdi_copy.h"
#include "win32/present.h"
#include "win32/window.h"

#include "platform/pace.h"
#include "gl/gl_scene.h"
#include "raster/frame.h"

#include <GL/gl.h>
#include <cstring>
#include <initializer_list>

void choose_presentation(present_request request)
{
    if (request == present_request::automatic)
        frames_by_gdi = software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    else
        frames_by_gdi = request == present_request::surface;
}

// ---------------------------------------------------------------- the seam

void platform_begin_frame()
{
    if (frames_by_gdi)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

// The swap of the window's buffers, after the frame is drawn.
static void swap_buffers() { SwapBuffers(device_context); }

// The frame's pixel rectangle at its place (gl/gl_scene.h), with show_now the
// buffers swapped before texturing is back on.
static void draw_frame(const unsigned char* frame, bool show_now)
{
    draw_frame_at(frame, frame_place_now(), show_now ? swap_buffers : nullptr);
}

void platform_show_frame(const unsigned char* frame)
{
    if (frames_by_gdi)
        show_by_gdi(window_handle, device_context, frame, frame_place_now());
    else
        draw_frame(frame, false);
}

void platform_show_now(const unsigned char* frame)
{
    if (frames_by_gdi)
        show_by_gdi(window_handle, device_context, frame, frame_place_now());
    else
        draw_frame(frame, true);
}

// SwapBuffers on the GL path; the GDI copy has shown its frame already.
void present_tick()
{
    if (!frames_by_gdi)
        SwapBuffers(device_context);
}

// The window's messages that came meanwhile taken, without waiting: true once
// the game has been asked to end.
bool platform_end_asked()
{
    pump_messages();
    return quit_requested != 0;
}

// The wait runs on the performance counter; the window's messages are taken
// as they come, so presses are latched, a close is remembered for the end of
// the wait and a minimise pauses as usual.
void platform_wait(int ms)
{
    if (ms <= 0)
        return;
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    const std::uint64_t hz = static_cast<std::uint64_t>(freq.QuadPart);
    const std::uint64_t end = static_cast<std::uint64_t>(now.QuadPart) + hz * static_cast<std::uint64_t>(ms) / 1000;
    for (;;) {
        pump_messages();
        QueryPerformanceCounter(&now);
        const std::uint64_t at = static_cast<std::uint64_t>(now.QuadPart);
        if (at >= end)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms_until(at, end, hz), QS_ALLINPUT);
    }
}
