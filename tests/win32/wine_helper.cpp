// What the Wine tests do on the Windows side of the game, as another program
// on the same desktop would:
//   wine_helper box CAPTION       the text (UTF-8) and buttons of the box with that caption
//   wine_helper other TITLE       a window of its own, made the foreground window
//   wine_helper minimise TITLE    the game's window minimised, as from the taskbar
//   wine_helper restore TITLE     and restored
//   wine_helper foreground TITLE  waits until that window is the foreground window
//   wine_helper exitcode TITLE    "watching" once it holds the process of that
//                                 window, then "exit code N" once it has ended
//   wine_helper surrogate LINE    runs the command line LINE (UTF-8, each ~ in it
//                                 an unpaired surrogate, U+D800) on the helper's
//                                 standard streams, then "exit code N"
//   wine_helper labels TITLE      each control's class, text, client place and size, and for
//                                 a label the height its text needs and whether it is whole
//   wine_helper dpi TITLE DPI     WM_DPICHANGED sent to the window as Windows sends
//                                 it on a move to a monitor of DPI: the new DPI and
//                                 the suggested rectangle (the window scaled by the
//                                 new DPI over the old, at its place)
// Exit 0 when done, 1 when the window was not found (or did not come to the
// foreground) within 30 s, 2 on usage; every exit but 0 says why on a line
// first. A verb that was done ends its output with the line "done": the exit
// code a Unix parent sees is not always the program's, as the wineserver
// kills a Wine process whose Unix side is still there half a second after its
// Windows side ended (a loaded machine), and Wine now and then ends one with 1
// before a word of it is heard.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The top-level window with exactly this title, waited for up to 30 s.
static HWND find_titled(const char* title)
{
    for (int tries = 0; tries < 300; ++tries) {
        if (HWND found = FindWindowA(nullptr, title))
            return found;
        Sleep(100);
    }
    return nullptr;
}

// One line per child control: its class, its text with line breaks written
// as \n, and the low byte of its style in hex (an icon's static is SS_ICON),
// separated by tabs.
static BOOL CALLBACK print_child(HWND child, LPARAM)
{
    char kind[64] = "", text[4 * 4096] = "";
    wchar_t wide[4096] = L"";
    GetClassNameA(child, kind, sizeof kind);
    // WM_GETTEXT reaches into another program's edit control, as the window's own text does not;
    // the wide text, printed in UTF-8, holds every letter of a path.
    DWORD_PTR got = 0;
    SendMessageTimeoutW(child, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, 5000, &got);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    std::printf("%s\t", kind);
    for (const char* at = text; *at; ++at)
        if (*at == '\n')
            std::printf("\\n");
        else if (*at != '\r')
            std::putchar(*at);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    std::printf("\t%lx\n", static_cast<unsigned long>(style & 0xff));
    return TRUE;
}

// The line that tells a verb was done; 0.
static int done()
{
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}

// One line per item of a tree view (the choices of an installer's components
// page) of another program: its text and its text's rectangle, read through
// memory had in that program, "whole" when the rectangle ends within the
// tree's client area, else "cut". False when that memory cannot be had.
static bool print_tree_items(HWND tree, const RECT& client)
{
    DWORD id = 0;
    GetWindowThreadProcessId(tree, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (!process)
        return false;
    struct shared {
        TVITEMW item;
        RECT rect;
        wchar_t text[256];
    };
    auto* there = static_cast<shared*>(VirtualAllocEx(process, nullptr, sizeof(shared), MEM_COMMIT | MEM_RESERVE,
                                                        PAGE_READWRITE));
    bool done = there != nullptr;
    for (LRESULT item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); done && item;
         item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, item)) {
        shared here{};
        here.item.mask = TVIF_TEXT | TVIF_HANDLE;
        here.item.hItem = reinterpret_cast<HTREEITEM>(item);
        here.item.pszText = there->text;
        here.item.cchTextMax = 256;
        std::memcpy(&here.rect, &here.item.hItem, sizeof here.item.hItem); // TVM_GETITEMRECT's input
        SIZE_T moved = 0;
        done = WriteProcessMemory(process, there, &here, sizeof here, &moved) &&
               SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&there->item)) &&
               SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&there->rect)) &&
               ReadProcessMemory(process, there, &here, sizeof here, &moved);
        if (!done)
            break;
        char text[512] = "";
        WideCharToMultiByte(CP_UTF8, 0, here.text, -1, text, sizeof text, nullptr, nullptr);
        std::printf("TreeItem\t%s\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n", text, here.rect.left, here.rect.top,
                    here.rect.right - here.rect.left, here.rect.bottom - here.rect.top, client.right,
                    here.rect.right <= client.right ? "whole" : "cut");
    }
    if (there)
        VirtualFreeEx(process, there, 0, MEM_RELEASE);
    CloseHandle(process);
    return done;
}

// One line per visible control, for a label (a static's or a button's text) its class,
// its text (line breaks as \n), the screen place, width and height of its client area,
// the height its text needs, wrapped at that width (less a check box's box),
// in the system's message font (a dialog's in the dialogs' font), and
// "whole" when the text fits, else "cut";
// for another control its class, no text, its place and size, 0 and "-"
// (and a tree view's items after it, print_tree_items).
// Another program's font cannot be had, so the dialogs' and the boxes' own
// font stands in for it.
static BOOL CALLBACK print_label(HWND child, LPARAM)
{
    char kind[64] = "";
    static char text[65536];
    text[0] = 0;
    GetClassNameA(child, kind, sizeof kind);
    if (!IsWindowVisible(child))
        return TRUE;
    RECT client{};
    GetClientRect(child, &client);
    POINT corner{0, 0};
    ClientToScreen(child, &corner);
    if (lstrcmpiA(kind, "Static") != 0 && lstrcmpiA(kind, "Button") != 0) {
        std::printf("%s\t\t%ld\t%ld\t%ld\t%ld\t0\t-\n", kind, corner.x, corner.y, client.right, client.bottom);
        if (lstrcmpiA(kind, WC_TREEVIEWA) == 0 && !print_tree_items(child, client))
            std::printf("TreeItem\t(unread: %lu)\t0\t0\t0\t0\t0\tcut\n", static_cast<unsigned long>(GetLastError()));
        return TRUE;
    }
    DWORD_PTR got = 0;
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    if (!text[std::strspn(text, " ")] || (lstrcmpiA(kind, "Static") == 0 && (style & SS_TYPEMASK) > SS_RIGHT))
        return TRUE; // no words, or a picture, a frame or a line
    int room = client.right;
    const LONG kind_of_button = style & BS_TYPEMASK;
    const bool push = lstrcmpiA(kind, "Button") == 0 && (kind_of_button == BS_PUSHBUTTON || kind_of_button == BS_DEFPUSHBUTTON);
    if (lstrcmpiA(kind, "Button") == 0 && !push)
        room -= GetSystemMetrics(SM_CXMENUCHECK) + GetSystemMetrics(SM_CXEDGE);
    else if (push)
        room -= 4 * GetSystemMetrics(SM_CXEDGE);
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HDC dc = GetDC(nullptr);
    // A dialog's controls have the dialogs' font, MS Shell Dlg at 8 points.
    char parent[64] = "";
    GetClassNameA(GetParent(child), parent, sizeof parent);
    if (std::strcmp(parent, "#32770") == 0) {
        LOGFONTA& dialog = metrics.lfMessageFont;
        dialog = LOGFONTA{};
        dialog.lfHeight = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
        dialog.lfCharSet = DEFAULT_CHARSET;
        lstrcpyA(dialog.lfFaceName, "MS Shell Dlg");
    }
    HFONT font = CreateFontIndirectA(&metrics.lfMessageFont);
    HGDIOBJ old = SelectObject(dc, font);
    RECT need{0, 0, room, 0};
    DrawTextA(dc, text, -1, &need, DT_CALCRECT | DT_WORDBREAK | (style & SS_NOPREFIX ? DT_NOPREFIX : 0));
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    const bool whole = need.right <= room && need.bottom <= client.bottom;
    std::printf("%s\t", kind);
    for (const char* at = text; *at && at < text + 80; ++at)
        if (*at == '\n')
            std::printf("\\n");
        else if (*at != '\r')
            std::putchar(*at);
    std::printf("\t%ld\t%ld\t%ld\t%ld\t%ld\t%s\n", corner.x, corner.y, client.right, client.bottom, need.bottom,
                whole ? "whole" : "cut");
    return TRUE;
}

// WM_DPICHANGED as Windows sends it when window moves to a monitor of dpi:
// the suggested rectangle is written into the window's process, where the
// message's pointer is read.
static int send_dpi_change(HWND window, int dpi)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, id);
    if (!process) {
        std::printf("the window's process could not be opened (%lu)\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    const int old_dpi = static_cast<int>(GetDpiForWindow(window));
    RECT rect{};
    GetWindowRect(window, &rect);
    const int from = old_dpi > 0 ? old_dpi : 96;
    RECT suggested{rect.left, rect.top, rect.left + MulDiv(rect.right - rect.left, dpi, from),
                   rect.top + MulDiv(rect.bottom - rect.top, dpi, from)};
    void* there = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    SIZE_T written = 0;
    if (!there || !WriteProcessMemory(process, there, &suggested, sizeof suggested, &written)) {
        std::printf("the rectangle could not be written (%lu)\n", static_cast<unsigned long>(GetLastError()));
        CloseHandle(process);
        return 1;
    }
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there),
                        SMTO_ABORTIFHUNG, 10000, &answer);
    CloseHandle(process);
    std::printf("sent %d dpi from %d, suggested %ld %ld %ld %ld\n", dpi, from, suggested.left, suggested.top,
                suggested.right, suggested.bottom);
    return done();
}

static LRESULT CALLBACK other_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// A plain window that takes the foreground and keeps it until it is closed.
static int other_window(const char* title)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = other_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "VantorTestOther";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW, 700, 0, 200, 150, nullptr, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) {
        std::printf("no window of its own: CreateWindowEx failed (%lu)\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    std::printf("shown\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

// Holds the process of window, says so, waits for its end and prints the exit
// code its Windows side ended with.
static int exit_code_of(HWND window)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) {
        std::printf("the window's process could not be opened (%lu)\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    std::printf("watching\n");
    std::fflush(stdout);
    DWORD code = 0;
    const bool known = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!known) {
        std::printf("the window's process ended with no exit code known\n");
        return 1;
    }
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return done();
}

// Runs a command line that no UTF-8 text holds: each ~ of line (UTF-8) an
// unpaired surrogate, as a file name on Windows may hold; its exit code.
static int run_with_surrogates(const char* line)
{
    wchar_t wide[4096];
    if (MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, 4096) == 0) {
        std::printf("the command line is not UTF-8, or too long\n");
        return 2;
    }
    for (wchar_t* at = wide; *at; ++at)
        if (*at == L'~')
            *at = static_cast<wchar_t>(0xD800);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    std::fflush(stdout);
    if (!CreateProcessW(nullptr, wide, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::printf("not started (%lu)\n", static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    CloseHandle(child.hThread);
    DWORD code = 0;
    WaitForSingleObject(child.hProcess, INFINITE);
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    std::printf("exit code %lu\n", static_cast<unsigned long>(code));
    return done();
}

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "dpi") == 0)) {
        std::fprintf(stderr, "usage: wine_helper box|other|minimise|restore|foreground|exitcode|labels TITLE | dpi TITLE DPI\n"
                             "       wine_helper surrogate LINE\n");
        return 2;
    }
    const char* what = argv[1];
    if (std::strcmp(what, "other") == 0)
        return other_window(argv[2]);
    if (std::strcmp(what, "surrogate") == 0)
        return run_with_surrogates(argv[2]);
    HWND window = find_titled(argv[2]);
    if (!window) {
        std::printf("no window titled '%s' within 30 s\n", argv[2]);
        return 1;
    }
    if (std::strcmp(what, "box") == 0) {
        EnumChildWindows(window, print_child, 0);
        return done();
    }
    if (std::strcmp(what, "labels") == 0) {
        // Shown once its controls have their fonts.
        for (int tries = 0; tries < 300 && !IsWindowVisible(window); ++tries)
            Sleep(100);
        EnumChildWindows(window, print_label, 0);
        return done();
    }
    if (std::strcmp(what, "dpi") == 0)
        return send_dpi_change(window, std::atoi(argv[3]));
    if (std::strcmp(what, "minimise") == 0)
        return ShowWindow(window, SW_MINIMIZE), done();
    if (std::strcmp(what, "restore") == 0)
        return ShowWindow(window, SW_RESTORE), done();
    if (std::strcmp(what, "exitcode") == 0)
        return exit_code_of(window);
    if (std::strcmp(what, "foreground") == 0) {
        for (int tries = 0; tries < 300; ++tries) {
            if (GetForegroundWindow() == window)
                return done();
            Sleep(100);
        }
        // What is in front instead, for the test's failure message.
        HWND front = GetForegroundWindow();
        char title[256] = "";
        if (front)
            GetWindowTextA(front, title, sizeof title);
        std::printf("the foreground window is %p '%s', not %p\n", static_cast<void*>(front), title,
                    static_cast<void*>(window));
        return 1;
    }
    return 2;
}
