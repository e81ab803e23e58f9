// The Windows game's long texts: the parent's console, or a window with a
// read-only edit control in a fixed-pitch font and an OK button, both
// scaled to the display's DPI and the window kept within the work area.
#include "win32/text_window.h"

#include "system/system.h" // wide_text: the programs' texts are UTF-8
#include "win32/dpi.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Writes text to the console of the process that started this one; false
// when it has none.
static bool write_to_parent_console(const char* text)
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    HANDLE out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    bool written = false;
    if (out != INVALID_HANDLE_VALUE) {
        DWORD n = 0;
        written = WriteFile(out, text, static_cast<DWORD>(std::strlen(text)), &n, nullptr) != 0;
        CloseHandle(out);
    }
    FreeConsole();
    return written;
}

// The margins and the least size of the OK button at 96 DPI.
constexpr int margin_96 = 8, button_w_96 = 80, button_h_96 = 26;

static LRESULT CALLBACK text_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)
            DestroyWindow(window);
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

// The text with Windows' line ends, as the edit control wants them.
static std::string with_crlf(const char* text)
{
    std::string out;
    for (const char* at = text; *at; ++at) {
        if (*at == '\n')
            out += '\r';
        out += *at;
    }
    return out;
}

// The width of the text's longest line and its height in font, in pixels
// (the text in UTF-8).
static SIZE text_extent(HFONT font, const char* text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SIZE size{0, 0};
    for (const char* line = text; *line;) {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        const std::wstring wide = wide_text(std::string(line, length));
        SIZE piece{0, 0};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &piece);
        if (piece.cx > size.cx)
            size.cx = piece.cx;
        size.cy += metrics.tmHeight;
        line = end ? end + 1 : line + length;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

// The message font of the system (the boxes' own) at dpi.
static HFONT message_font(int dpi)
{
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HDC screen = GetDC(nullptr);
    const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, system_dpi > 0 ? system_dpi : 96);
    return CreateFontIndirectA(&metrics.lfMessageFont);
}

void show_text_window(const char* caption, const char* text)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = text_window_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "VantorText";
    RegisterClassA(&wc);

    RECT work{0, 0, 800, 600};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int dpi = monitor_dpi(MonitorFromRect(&work, MONITOR_DEFAULTTOPRIMARY));
    const int margin = MulDiv(margin_96, dpi, 96);
    HFONT font = CreateFontA(-MulDiv(13, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Consolas");
    const SIZE extent = text_extent(font, text);
    // The OK button holds its word whole, with room around it.
    HFONT button_font = message_font(dpi);
    const SIZE ok_extent = text_extent(button_font, "OK");
    const int button_w = std::max(MulDiv(button_w_96, dpi, 96), static_cast<int>(ok_extent.cx) + 4 * margin);
    const int button_h = std::max(MulDiv(button_h_96, dpi, 96), static_cast<int>(ok_extent.cy) + margin);
    // The edit control's own border and inner margins, and room for scroll bars.
    const int edit_w = extent.cx + 2 * GetSystemMetrics(SM_CXEDGE) + 12 + GetSystemMetrics(SM_CXVSCROLL);
    const int edit_h = extent.cy + 2 * GetSystemMetrics(SM_CYEDGE) + 8;
    RECT outer{0, 0, edit_w + 2 * margin, edit_h + button_h + 3 * margin};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&outer, style, FALSE, 0);
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    w = w < work.right - work.left ? w : work.right - work.left;
    h = h < work.bottom - work.top ? h : work.bottom - work.top;
    HWND window = CreateWindowExA(0, wc.lpszClassName, caption, style, work.left + (work.right - work.left - w) / 2,
                                  work.top + (work.bottom - work.top - h) / 2, w, h, nullptr, nullptr, instance,
                                  nullptr);
    if (!window) {
        MessageBoxW(nullptr, wide_text(text).c_str(), wide_text(caption).c_str(), MB_OK | MB_ICONINFORMATION);
        DeleteObject(font);
        DeleteObject(button_font);
        return;
    }
    RECT client;
    GetClientRect(window, &client);
    SetWindowTextW(window, wide_text(caption).c_str());
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", wide_text(with_crlf(text)).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                    ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                                margin, margin, client.right - 2 * margin, client.bottom - button_h - 3 * margin,
                                window, nullptr, instance, nullptr);
    HWND ok = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                              (client.right - button_w) / 2, client.bottom - margin - button_h, button_w, button_h,
                              window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDOK)), instance, nullptr);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(ok, WM_SETFONT, reinterpret_cast<WPARAM>(button_font), FALSE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(ok);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DeleteObject(font);
    DeleteObject(button_font);
    UnregisterClassA(wc.lpszClassName, instance);
}

void show_long_text(const char* caption, const char* text)
{
    std::fputs(text, stderr); // as the other boxes' texts, for whoever reads stderr
    std::fflush(stderr);
    if (!write_to_parent_console(text))
        show_text_window(caption, text);
}

bool too_tall_for_a_box(const char* text)
{
    RECT work{0, 0, 800, 600};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int dpi = monitor_dpi(MonitorFromRect(&work, MONITOR_DEFAULTTOPRIMARY));
    HFONT font = message_font(dpi);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // A box wraps its lines at about five eighths of the screen's width.
    const int wrap = std::max(1L, (work.right - work.left) * 5 / 8);
    int rows = 0;
    for (const char* line = text; *line;) {
        const char* end = std::strchr(line, '\n');
        const int length = static_cast<int>(end ? end - line : static_cast<long>(std::strlen(line)));
        SIZE piece{0, 0};
        GetTextExtentPoint32A(dc, line, length, &piece);
        rows += 1 + piece.cx / wrap;
        line = end ? end + 1 : line + length;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    // The caption, the margins and the OK button take about six rows more.
    return (rows + 6) * metrics.tmHeight > work.bottom - work.top;
}
