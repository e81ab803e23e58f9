// The Windows game's host for the player's session (common/session.h): the
// paths under %APPDATA% and %LOCALAPPDATA%, messages in boxes captioned
// "Vantor" (a best time not kept among them, at the end), the help on a
// console or in a window of its own, the data
// folder's map made by vantor-map.exe beside the game, the Win32 window, its
// messages, the XInput pads and the performance counter, the winmm sound;
// then the session.
#include "win32/audio.h"
#include "win32/data_map.h"
#include "win32/pad.h"
#include "win32/present.h"
#include "win32/text_window.h"
#include "win32/window.h"

#include "common/arguments.h"
#include "common/host.h"
#include "common/player_tick.h"
#include "common/session.h"
#include "system/system.h"

#include <mmsystem.h>

#include <cstdint>
#include <string>

// A box for what went wrong: OK and the exclamation mark.
constexpr UINT warning_box = MB_OK | MB_ICONEXCLAMATION;

// The command line is read by the desktop game's parser (common/options.h)
// from the arguments as typed (UTF-8, system.h's typed_arguments), with the
// options the Windows game has. An argument that could not be handed over
// as typed (an unpaired surrogate in a --map or --record name would name
// another file) is a bad argument, as for the tools.
bool host_read_options(int argc, char** argv, game_options& options, std::string& error)
{
    error = inexact_argument(argc, argv);
    return error.empty() && parse_options(argc, argv, options, error, windows_options);
}

const char* host_usage_text() { return windows_usage_text; }
const char* host_help_text() { return windows_help_text; }
const char* host_keys_wording() { return "%APPDATA%\\Vantor\\keys.txt"; }

bool host_keys_file(std::string& path)
{
    std::string settings;
    if (!environment_value("APPDATA", settings))
        return false;
    path = settings + "\\Vantor\\keys.txt";
    return true;
}

std::string host_best_times_store()
{
    std::string appdata;
    return environment_value("APPDATA", appdata) ? appdata + "\\Vantor\\best-times.txt" : "";
}

const char* host_default_map() { return "map\\0.map"; }

void host_complain(const std::string& text) { show_message("Vantor", text.c_str(), warning_box); }

void host_error_box(const char* text) { show_message("ERROR", text, warning_box); }

// The help on the console of a command prompt that started the game, or
// else in a window of its own (win32/text_window.h).
int host_show_help(const std::string& text)
{
    show_long_text("Vantor", text.c_str());
    return 0;
}

int host_show_version(const char* text)
{
    show_message("Vantor", text, MB_OK | MB_ICONINFORMATION);
    return 0;
}

// The game takes no signals on Windows, and a box leaves no temporary file.
void host_end_on_signals() {}

bool host_data_map(std::string& map, bool& make)
{
    std::string error, local;
    map = environment_value("LOCALAPPDATA", local) ? windows_data_map(local.c_str()) : "";
    if (map.empty())
        error = "no data folder: LOCALAPPDATA is not set";
    if (map.empty() || !prepare_windows_data_map(map, make, error)) {
        host_error_box(error.c_str());
        return false;
    }
    return true;
}

bool host_make_default_map(const std::string& map, std::string& error) { return make_windows_data_map(map, error); }

bool host_open_window(const game_options& options)
{
    // Without --scale the picture keeps its size on a display of any DPI.
    scale_follows_dpi = !options.scale_chosen;
    window_scale = scale_follows_dpi ? primary_dpi_scale() : options.scale;
    if (!create_window("Vantor", 640 * window_scale, 480 * window_scale, 16, options.fullscreen))
        return false;
    pads_start();
    // Waits for a message or the next tick end on time to the millisecond.
    timeBeginPeriod(1);
    choose_presentation(options.present);
    return true;
}

// A best time that was not kept was said over the picture when it happened
// (a box then would stop the game under its congratulation) and on stderr,
// which a Windows player never sees: the reason in a box as the game ends.
void host_close_window()
{
    kill_window();
    timeEndPeriod(1);
    if (!best_time_problem().empty()) {
        // The keys that ended the game (an Esc, its repeats) are still on
        // their way: they must not also answer the box.
        MSG key;
        while (PeekMessageW(&key, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            ;
        host_complain("vantor: the best time was not kept: " + best_time_problem());
    }
}

void host_open_sound(int volume) { open_audio(volume); }
void host_queue_step_sound(const std::int16_t* samples) { queue_step_audio(samples); }
bool host_close_sound() { return close_audio(); }

// Without the libraries' clean-up at ExitProcess, which could wait on what
// the thread of a device that does not close holds.
void host_end_at_once(int status)
{
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

bool host_take_event()
{
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        poll_pads(); // between the messages and the tick that reads them
        return false;
    }
    if (message.message == WM_QUIT) {
        quit_requested = 1;
    } else {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return true;
}

void host_wait(std::uint32_t ms) { MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT); }

std::uint64_t host_clock()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<std::uint64_t>(now.QuadPart);
}

std::uint64_t host_clock_hz()
{
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return static_cast<std::uint64_t>(freq.QuadPart);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = __argc;
    char** argv = __argv;
    typed_arguments(argc, argv);
    return session_main(argc, argv);
}
