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
// Exit 0 when done, 1 when the window was not found (or did not come to the
// foreground) within 30 s, 2 on usage; every exit but 0 says why on a line
// first. A verb that was done ends its output with the line "done": the exit
// code a Unix parent sees is not always the program's, as the wineserver
// kills a Wine process whose Unix side is still there half a second after its
// Windows side ended (a loaded machine), and Wine now and then ends one with 1
// before a word of it is heard.
#include <windows.h>
#include <cstdio>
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

// The line that tells a verb was done; 0.
static int done()
{
    std::printf("done\n");
    std::fflush(stdout);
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
    if (argc != 3) {
        std::fprintf(stderr, "usage: wine_helper box|other|minimise|restore|foreground|exitcode TITLE\n"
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
