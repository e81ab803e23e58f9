// Window and OpenGL context: the class "OpenGL", the window, its device
// context and pixel format, the WGL context, the window procedure and the
// take-down, each failure with its own fixed text; then OpenGL 1.1 and GLU.
#include "win32/window.h"
#include "common/actions.h"
#include "common/input.h"

#include "win32/dpi.h"
#include "win32/gdi_copy.h"
#include "win32/text_window.h"

#include "common/record.h"
#include "raster/frame.h"
#include "system/system.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cstdio>
#include <string>

HINSTANCE instance_handle = nullptr;
HWND window_handle = nullptr;
HDC device_context = nullptr;
HGLRC render_context = nullptr;
unsigned char window_active = 1;
volatile std::sig_atomic_t quit_requested = 0;
int window_scale = 1;
bool scale_follows_dpi = false;
bool fullscreen_on = false;

static const char* const class_name = "OpenGL";
constexpr UINT error_box = MB_OK | MB_ICONEXCLAMATION;  // 0x30
constexpr UINT shutdown_box = MB_OK | MB_ICONINFORMATION; // 0x40
static_assert(error_box == 0x30 && shutdown_box == 0x40, "the boxes' flags");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "nSize of the pixel format");

void show_message(const char* caption, const char* text, UINT flags)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    // A box taller than the screen would hide its OK: such a text has a
    // window of its own, which scrolls.
    if (too_tall_for_a_box(text))
        show_text_window(caption, text);
    else
        MessageBoxW(nullptr, wide_text(text).c_str(), wide_text(caption).c_str(), flags); // the text is UTF-8
}

// Releases what is held, then shows the creation failure; always false.
static bool fail_with(const char* text)
{
    kill_window();
    show_message("ERROR", text, error_box);
    return false;
}

constexpr DWORD windowed_ex_style = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
constexpr DWORD windowed_style = WS_OVERLAPPEDWINDOW;

// The outer size of a window whose client area is width x height at dpi:
// the frame of that DPI where Windows can tell it (10 on), else the system's.
static SIZE outer_size(int width, int height, int dpi)
{
    using adjust_for_dpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = newer_function<adjust_for_dpi>("user32.dll", "AdjustWindowRectExForDpi");
    RECT rect{0, 0, width, height};
    if (!adjust || !adjust(&rect, windowed_style, FALSE, windowed_ex_style, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, windowed_style, FALSE, windowed_ex_style);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

int dpi_scale(HMONITOR monitor, int dpi)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT work{0, 0, 640 * max_scale, 480 * max_scale};
    if (monitor && GetMonitorInfoA(monitor, &info))
        work = info.rcWork;
    int scale = dpi / 96;
    scale = scale < 1 ? 1 : scale > max_scale ? max_scale : scale;
    for (; scale > 1; --scale) {
        const SIZE outer = outer_size(640 * scale, 480 * scale, dpi);
        if (outer.cx <= work.right - work.left && outer.cy <= work.bottom - work.top)
            break;
    }
    return scale;
}

int primary_dpi_scale()
{
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    return dpi_scale(primary, monitor_dpi(primary));
}

// The keyboard's own state of game key vk's key (the player's key for its
// action, common/actions.h) while the game's window is in front, as
// GetAsyncKeyState reads it: what holds a game key on Windows (a key already
// down when the window came to the front is held, and a Shift let go while
// the other is held is not, though no message tells it).
static bool keyboard_holds(int vk)
{
    for (int a = 0; a < action_count; ++a)
        if (actions[a].game_vk == vk) {
            vk = action_key[a];
            break;
        }
    if (vk <= 0 || !window_handle || GetForegroundWindow() != window_handle)
        return false;
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

bool create_window(const char* title, int width, int height, int bits, bool fullscreen)
{
    instance_handle = GetModuleHandleA(nullptr);

    WNDCLASSA wc{};
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = window_proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance_handle;
    wc.hIcon = LoadIconA(instance_handle, MAKEINTRESOURCEA(1)); // the program's own (win32/app.rc.in)
    if (!wc.hIcon)
        wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = class_name;
    if (!RegisterClassA(&wc)) {
        show_message("ERROR", "Failed To Register The Window Class.", error_box);
        return false;
    }

    const SIZE outer = outer_size(width, height, monitor_dpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
    window_handle = CreateWindowExA(windowed_ex_style, class_name, title,
                                    windowed_style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, outer.cx, outer.cy,
                                    nullptr, nullptr, instance_handle, nullptr);
    if (!window_handle)
        return fail_with("Window Creation Error.");

    PIXELFORMATDESCRIPTOR pixel_format{};
    pixel_format.nSize = sizeof pixel_format;
    pixel_format.nVersion = 1;
    pixel_format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixel_format.iPixelType = PFD_TYPE_RGBA;
    pixel_format.cColorBits = static_cast<BYTE>(bits);
    pixel_format.cDepthBits = 16;
    pixel_format.iLayerType = PFD_MAIN_PLANE;

    device_context = GetDC(window_handle);
    if (!device_context)
        return fail_with("Can't Create A GL Device Context.");
    const int format = ChoosePixelFormat(device_context, &pixel_format);
    if (format == 0)
        return fail_with("Can't Find A Suitable PixelFormat.");
    if (!SetPixelFormat(device_context, format, &pixel_format))
        return fail_with("Can't Set The PixelFormat.");
    render_context = wglCreateContext(device_context);
    if (!render_context)
        return fail_with("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(device_context, render_context))
        return fail_with("Can't Activate The GL Rendering Context.");

    if (fullscreen)
        toggle_fullscreen();
    ShowWindow(window_handle, SW_SHOW);
    SetForegroundWindow(window_handle);
    SetFocus(window_handle);
    RECT rect;
    GetClientRect(window_handle, &rect);
    resize_scene(rect.right, rect.bottom);
    if (!init_gl())
        return fail_with("Initialization Failed.");
    set_keyboard_reader(keyboard_holds);
    return true;
}

frame_place frame_place_now()
{
    RECT client{0, 0, frame_w, frame_h};
    if (window_handle)
        GetClientRect(window_handle, &client);
    return place_frame(client.right, client.bottom, window_scale, fullscreen_on);
}

void toggle_fullscreen()
{
    static LONG window_style = 0;
    static WINDOWPLACEMENT window_place{};
    if (!window_handle)
        return;
    if (!fullscreen_on) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoA(MonitorFromWindow(window_handle, MONITOR_DEFAULTTOPRIMARY), &monitor))
            return;
        window_style = GetWindowLongA(window_handle, GWL_STYLE);
        window_place.length = sizeof window_place;
        GetWindowPlacement(window_handle, &window_place);
        fullscreen_on = true;
        SetWindowLongA(window_handle, GWL_STYLE, (window_style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        const RECT& r = monitor.rcMonitor;
        SetWindowPos(window_handle, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        fullscreen_on = false;
        // Saved from a window not yet shown (--fullscreen), the placement
        // would hide it again.
        if (window_place.showCmd != SW_SHOWMAXIMIZED)
            window_place.showCmd = SW_SHOWNORMAL;
        SetWindowLongA(window_handle, GWL_STYLE, window_style);
        SetWindowPlacement(window_handle, &window_place);
        SetWindowPos(window_handle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    InvalidateRect(window_handle, nullptr, FALSE);
}

void kill_window()
{
    if (render_context) {
        if (!wglMakeCurrent(nullptr, nullptr))
            show_message("SHUTDOWN ERROR", "Release Of DC And RC Failed.", shutdown_box);
        if (!wglDeleteContext(render_context))
            show_message("SHUTDOWN ERROR", "Release Rendering Context Failed.", shutdown_box);
        render_context = nullptr;
    }
    if (device_context) {
        if (!ReleaseDC(window_handle, device_context))
            show_message("SHUTDOWN ERROR", "Release Device Context Failed.", shutdown_box);
        device_context = nullptr;
    }
    if (window_handle) {
        if (!DestroyWindow(window_handle))
            show_message("SHUTDOWN ERROR", "Could Not Release hWnd.", shutdown_box);
        window_handle = nullptr;
    }
    if (!UnregisterClassA(class_name, instance_handle))
        show_message("SHUTDOWN ERROR", "Could Not Unregister Class.", shutdown_box);
    instance_handle = nullptr;
}

// The virtual-key code of a key message's key (common/key_names.h): Shift,
// Ctrl and Alt as the left or the right one.
static int key_of_message(WPARAM wparam, LPARAM lparam)
{
    const bool extended = (lparam & (1L << 24)) != 0;
    switch (wparam) {
    case VK_SHIFT:
        return static_cast<int>(MapVirtualKeyA((lparam >> 16) & 0xFF, MAPVK_VSC_TO_VK_EX));
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return static_cast<int>(wparam);
    }
}

// The place of a key message's key: its scan code and extended bit, or, for a
// message that carries no scan code, the scan code of its virtual key.
static int place_of_message(WPARAM wparam, LPARAM lparam)
{
    int scan = static_cast<int>((lparam >> 16) & 0xFF);
    if (scan == 0)
        scan = static_cast<int>(MapVirtualKeyA(static_cast<UINT>(wparam), MAPVK_VK_TO_VSC) & 0xFF);
    return scan | ((lparam & (1L << 24)) != 0 ? 0x100 : 0);
}
static_assert(0x1FF < key_places, "every scan code is a keyboard's place");

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_ACTIVATE:
        window_active = HIWORD(wparam) == 0 ? 1 : 0;
        if (LOWORD(wparam) == WA_INACTIVE) {
            post_release_keys();
            forget_taps();
        }
        return 0;
    case WM_SYSCOMMAND:
        if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER)
            return 0;
        break;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    case WM_ENDSESSION:
        // The user logs off or Windows shuts down: the process may end as
        // soon as this returns, so the recording is finished here.
        if (wparam) {
            quit_requested = 1;
            std::string error;
            if (!record_close(error))
                std::fprintf(stderr, "vantor: %s\n", error.c_str());
        }
        return 0;
    case WM_SIZE:
        // A restore need not bring an activation message: the size's kind
        // keeps the flag right too.
        if (wparam == SIZE_MINIMIZED)
            window_active = 0;
        else if (wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED)
            window_active = 1;
        resize_scene(LOWORD(lparam), HIWORD(lparam));
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: without --scale the picture
        // keeps its size on the display; the window goes where Windows
        // suggests. Fullscreen, only the scale is changed: F11 gives back the
        // window as it was before.
        const RECT& suggested = *reinterpret_cast<const RECT*>(lparam);
        const int dpi = HIWORD(wparam);
        if (scale_follows_dpi)
            window_scale = dpi_scale(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), dpi);
        if (!fullscreen_on) {
            const int width = 640 * window_scale, height = 480 * window_scale;
            const SIZE outer = outer_size(width, height, dpi);
            SetWindowPos(window, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // The frame may not be the one that DPI's metrics foretold (the
            // system's own under Wine): the client area is made right.
            RECT client;
            GetClientRect(window, &client);
            if (client.right != width || client.bottom != height)
                SetWindowPos(window, nullptr, 0, 0, outer.cx + width - client.right,
                             outer.cy + height - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const bool repeat = (lparam & (1L << 30)) != 0;
        if (message == WM_KEYDOWN && wparam == VK_F11 && !repeat)
            toggle_fullscreen();
        post_key(key_of_message(wparam, lparam), place_of_message(wparam, lparam), true, repeat);
        if (message == WM_KEYDOWN)
            return 0;
        break; // Alt's own keys (Alt+F4, the window menu) as usual
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        post_key(0, place_of_message(wparam, lparam), false, false);
        if (message == WM_KEYUP)
            return 0;
        break;
    case WM_PAINT:
        if (paint_by_gdi(window, frame_place_now()))
            return 0;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void pump_messages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            quit_requested = 1;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
