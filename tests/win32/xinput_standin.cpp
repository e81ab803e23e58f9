// A scripted stand-in for XInput (built as xinput1_4.dll, put beside the game
// by the pad test): user 0's pad is whatever the file xinput-pad.txt beside
// this library says at each call, "none" (or no file) for no pad, else the
// buttons in hex and the left stick's x, e.g. "1000 0" for A held. The other
// users have no pad.
#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static char script[MAX_PATH];

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        const DWORD n = GetModuleFileNameA(self, script, MAX_PATH);
        char* slash = n ? std::strrchr(script, '\\') : nullptr;
        if (!slash || slash - script + sizeof "\\xinput-pad.txt" > MAX_PATH)
            return FALSE;
        std::strcpy(slash, "\\xinput-pad.txt");
    }
    return TRUE;
}

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state)
{
    if (user >= XUSER_MAX_COUNT || !state)
        return ERROR_BAD_ARGUMENTS;
    char line[64] = "";
    if (std::FILE* f = user == 0 ? std::fopen(script, "r") : nullptr) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
    }
    char* end = nullptr;
    const unsigned long buttons = std::strtoul(line, &end, 16);
    if (end == line)
        return ERROR_DEVICE_NOT_CONNECTED; // "none", empty or no file
    static DWORD packet = 0;
    std::memset(state, 0, sizeof *state);
    state->dwPacketNumber = ++packet;
    state->Gamepad.wButtons = static_cast<WORD>(buttons);
    state->Gamepad.sThumbLX = static_cast<SHORT>(std::strtol(end, nullptr, 10));
    return ERROR_SUCCESS;
}
