// The Windows game's side of the window tests' probe (tests/common/probe_log.h):
// the performance counter's clock, "client <width> <height>" before the
// first tick that sees the client area at a new size, nothing more on the
// "tick" line, and the window's messages still taken while the game is
// frozen, so it keeps its picture.
#include "tests/common/probe_log.h"

#include "win32/window.h"

#include <windows.h>
#include <cstdio>

unsigned long long probe_now_ms()
{
    LARGE_INTEGER freq, now;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return static_cast<unsigned long long>(now.QuadPart) * 1000ull / static_cast<unsigned long long>(freq.QuadPart);
}

bool probe_file_exists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

void probe_remove_file(const char* name) { DeleteFileA(name); }

void probe_replace_file(const char* from, const char* to) { MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING); }

void probe_before_tick()
{
    static RECT told{0, 0, -1, -1};
    RECT client{};
    GetClientRect(window_handle, &client);
    if (client.right != told.right || client.bottom != told.bottom) {
        std::printf("client %ld %ld\n", static_cast<long>(client.right), static_cast<long>(client.bottom));
        told = client;
    }
}

void probe_tick_fields() {}

void probe_hold()
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    pump_messages();
}
