// The platform seam on Win32: the keyboard of the game's own window (the
// physical state while it is the foreground window, plus presses latched from
// its key messages), the window's clear, the frame on the chosen path, and
// the waits, during which the window's messages are still taken.
#include "win32/present.h"
#include "win32/window.h"

#include "platform/pace.h"

#include <GL/gl.h>
#include <cstring>
#include <initializer_list>

enum class present_path { gl, surface };

static present_path presentation = present_path::gl; // until choose_presentation

static unsigned char latched[256];

void latch_key(WPARAM vk)
{
    if (vk < sizeof latched)
        latched[vk] = 1;
}

void forget_keys() { std::memset(latched, 0, sizeof latched); }

// GetAsyncKeyState reads the keyboard of the whole desktop: a key counts only
// while the game's window is the foreground window. A press latched since the
// previous poll of the key reads as down once, even if the key is up again.
int key_down(int vk)
{
    if (vk < 0 || vk >= static_cast<int>(sizeof latched))
        return 0;
    const bool pressed = latched[vk] != 0;
    latched[vk] = 0;
    if (!window_handle || GetForegroundWindow() != window_handle)
        return 0;
    return pressed || (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0;
}

// True when the renderer string names a software rasterizer (Mesa's, or the
// OpenGL 1.1 that Windows itself brings).
static bool software_renderer(const char* renderer)
{
    if (!renderer)
        return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "GDI Generic"})
        if (std::strstr(renderer, name))
            return true;
    return false;
}

void choose_presentation(present_request request)
{
    if (request == present_request::automatic)
        presentation = software_renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
                           ? present_path::surface
                           : present_path::gl;
    else
        presentation = request == present_request::surface ? present_path::surface : present_path::gl;
}

// ---------------------------------------------------------------- the GDI copy

constexpr int frame_w = 640, frame_h = 480;

// The last frame in the DIB's byte order (blue, green, red; row 0 at the
// bottom, as the frame buffer keeps it; 1,920-byte rows need no padding).
static unsigned char surface_pixels[frame_w * frame_h * 3];

// Paints the DIB at the client area's bottom-left corner and the rest of a
// larger client area black, as the GL path's clear leaves it.
static void paint_frame(HDC dc)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = frame_w;
    info.bmiHeader.biHeight = frame_h; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    RECT client;
    GetClientRect(window_handle, &client);
    const int top = client.bottom - frame_h;
    SetDIBitsToDevice(dc, 0, top, frame_w, frame_h, 0, 0, 0, frame_h, surface_pixels, &info, DIB_RGB_COLORS);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (client.right > frame_w) {
        RECT right{frame_w, 0, client.right, client.bottom};
        FillRect(dc, &right, black);
    }
    if (top > 0) {
        RECT above{0, 0, frame_w, top};
        FillRect(dc, &above, black);
    }
}

// The frame into the DIB's byte order, then onto the window.
static void show_on_surface(const unsigned char* frame)
{
    for (int i = 0; i < frame_w * frame_h * 3; i += 3) {
        surface_pixels[i] = frame[i + 2];
        surface_pixels[i + 1] = frame[i + 1];
        surface_pixels[i + 2] = frame[i];
    }
    paint_frame(device_context);
    GdiFlush();
}

bool paint_surface(HWND window)
{
    if (presentation != present_path::surface)
        return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc)
        paint_frame(dc);
    EndPaint(window, &paint);
    return true;
}

// ---------------------------------------------------------------- the seam

void platform_begin_frame()
{
    if (presentation == present_path::surface)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

// The raster position is never set, so the rectangle lands unscaled at the
// client area's bottom-left corner, row 0 at the bottom. Texturing is off
// around the blit; with show_now the buffers are swapped before it is back on.
static void draw_frame(const unsigned char* frame, bool show_now)
{
    glDisable(GL_TEXTURE_2D);
    glDrawPixels(frame_w, frame_h, GL_RGB, GL_UNSIGNED_BYTE, frame);
    if (show_now)
        SwapBuffers(device_context);
    glEnable(GL_TEXTURE_2D);
}

void platform_show_frame(const unsigned char* frame)
{
    if (presentation == present_path::surface)
        show_on_surface(frame);
    else
        draw_frame(frame, false);
}

void platform_show_now(const unsigned char* frame)
{
    if (presentation == present_path::surface)
        show_on_surface(frame);
    else
        draw_frame(frame, true);
}

void present_tick()
{
    if (presentation == present_path::gl)
        SwapBuffers(device_context);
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
