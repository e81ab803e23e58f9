// The player's data folder on Windows and its default map, made by the map
// tool beside the game in a child process behind a loading screen.
#include "win32/data_map.h"
#include "win32/window.h"
#include "common/map_making.h"

#include "system/system.h"

#include <cstdio>

std::string windows_data_map(const char* local_app_data)
{
    if (!local_app_data || !*local_app_data)
        return "";
    return std::string(local_app_data) + "\\Vantor\\map\\0.map";
}

bool prepare_windows_data_map(const std::string& map, bool& make, std::string& error)
{
    // Everything before the last backslash: C:\A\Vantor\map\0.map gives C:\A\Vantor\map.
    const std::string folder = map.substr(0, map.rfind('\\'));
    std::string reason;
    if (!make_folders(folder, private_folder_mode, reason)) {
        error = "cannot make the folder " + folder + ": " + reason;
        return false;
    }
    // Only a missing file asks for a new map. Any other failure, such as access denied, leaves
    // make false and still returns true, so a map that cannot be looked at is not made over.
    make = GetFileAttributesW(wide_text(map).c_str()) == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND;
    return true;
}

// The failure shown for 3 s and told on stderr; always false.
static bool fail_making(const std::string& folder, const std::string& reason, std::string& error)
{
    error = reason;
    show_map_making(folder, "", "Map not made: " + reason);
    platform_wait(3000);
    return false;
}

bool make_windows_data_map(const std::string& map, std::string& error)
{
    const std::string folder = map.substr(0, map.rfind('\\'));
    const std::string game = own_program_path();
    // The + 1 keeps the backslash. For an empty game, rfind gives npos, which wraps to 0 and
    // leaves the bare tool name, so game.empty() is tested below.
    const std::string tool = game.substr(0, game.rfind('\\') + 1) + "vantor-map.exe";
    std::fprintf(stderr, "vantor: making the default map %s with %s\n", map.c_str(), tool.c_str());
    show_map_making(folder, "", "");
    const std::wstring wide_tool = wide_text(tool);
    if (game.empty() || GetFileAttributesW(wide_tool.c_str()) == INVALID_FILE_ATTRIBUTES)
        return fail_making(folder, "no map tool beside the game", error);

    // The tool's output goes nowhere: the loading screen says what it does.
    std::wstring command = wide_text("\"" + tool + "\" generate -o \"" + map + "\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // CreateProcessW may write into its command line, hence the modifiable wstring.
    if (!CreateProcessW(wide_tool.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &child))
        return fail_making(folder, "the map tool did not start", error);
    CloseHandle(child.hThread);
    // WAIT_OBJECT_0 means that the tool has ended; a waiting message returns the next value and is
    // pumped, so the window keeps answering.
    while (!quit_requested &&
           MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        pump_messages();
    if (quit_requested) {
        TerminateProcess(child.hProcess, 1);
        // TerminateProcess returns before the process is gone.
        WaitForSingleObject(child.hProcess, INFINITE);
    }
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);
    // Tested before the code: a terminated tool ends with 1, which would otherwise show the
    // failure for 3 s.
    if (quit_requested) {
        error = "the game was closed while the map was made";
        return false;
    }
    if (code != 0)
        return fail_making(folder, "the map tool ended with exit code " + std::to_string(code), error);
    return true;
}
