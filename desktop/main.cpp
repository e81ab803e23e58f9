// The desktop game's host for the player's session (common/session.h): the
// XDG paths, messages on stderr and in SDL's boxes, SIGINT and SIGTERM, the
// data folder's map made by the installed map tool, the SDL window, its
// events and clock, the SDL sound; then the session itself.
#include "common/host.h"
#include "common/session.h"
#include "common/settings.h"
#include "desktop/audio.h"
#include "desktop/data_map.h"
#include "desktop/present.h"
#include "desktop/window.h"
#include "system/output_file.h"
#include "system/system.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The folder of the tools seen from the game's (installed layout), set by the build.
#ifndef VANTOR_TOOLS_FROM_GAMES
#define VANTOR_TOOLS_FROM_GAMES "../bin"
#endif

bool host_read_options(int argc, char** argv, game_options& options, std::string& error)
{
    return parse_options(argc, argv, options, error);
}

const char* host_usage_text() { return usage_text; }
const char* host_help_text() { return help_text; }
const char* host_keys_wording() { return "$XDG_CONFIG_HOME/vantor/keys (~/.config/vantor/keys)"; }

bool host_keys_file(std::string& path)
{
    path = keys_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return true;
}

std::string host_best_times_store()
{
    const std::string data = data_folder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    return data.empty() ? "" : data + "/best-times";
}

const char* host_default_map() { return "map/0.map"; }

void host_complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void host_error_box(const char* text) { show_message("ERROR", text, true); }

int host_show_help(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    return checked_stdout("vantor", 0);
}

int host_show_version(const char* text)
{
    std::puts(text);
    return checked_stdout("vantor", 0);
}

// A signal ends the game as Esc does, the waits of a new game too; a box that
// ends the game before it runs takes the recording's temporary file along.
void host_end_on_signals()
{
    end_on_signals([] {
        quit_requested = 1;
        quit_signalled = 1;
    });
    remove_outputs_at_exit_during_box();
}

bool host_data_map(std::string& map, bool& make)
{
    std::string error;
    map = data_map_path(error);
    const std::string folder = map.substr(0, map.rfind('/'));
    std::string reason;
    if (!map.empty() && !make_folders(folder, private_folder_mode, reason))
        error = "cannot make the folder " + folder + ": " + reason;
    if (map.empty() || !reason.empty()) {
        std::fprintf(stderr, "vantor: %s\n", error.c_str());
        host_error_box(error.c_str());
        return false;
    }
    struct stat st;
    make = lstat(map.c_str(), &st) != 0 && errno == ENOENT;
    return true;
}

// This program's own file, for the map tool installed beside it.
static std::string own_program()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "";
}

bool host_make_default_map(const std::string& map, std::string& error)
{
    const std::string tool = map_tool_beside(own_program(), VANTOR_TOOLS_FROM_GAMES);
    const char* home = std::getenv("HOME");
    return make_default_map(tool, map, home ? home : "", [] { return quit_requested != 0; }, error);
}

bool host_open_window(const game_options& options)
{
    window_scale = options.scale;
    end_on_interrupts();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // SIGINT and SIGTERM are the game's own
    return open_window("Vantor", 640 * options.scale, 480 * options.scale, options.present, options.fullscreen);
}

void host_close_window() { close_window(); }

void host_open_sound(int volume) { open_audio(volume, quit_pending); }
void host_queue_step_sound(const std::int16_t* samples) { queue_step_audio(samples); }
bool host_close_sound() { return close_audio(); }

// SDL_Quit would wait on the audio thread a device that does not close holds.
void host_end_at_once(int status) { _exit(status); }

bool host_take_event()
{
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return false;
    handle_event(event);
    return true;
}

void host_wait(std::uint32_t ms) { SDL_WaitEventTimeout(nullptr, static_cast<int>(ms)); }

std::uint64_t host_clock() { return SDL_GetPerformanceCounter(); }
std::uint64_t host_clock_hz() { return SDL_GetPerformanceFrequency(); }

int main(int argc, char** argv)
{
    // Before anything opens a file or a connection: a closed stderr must not
    // become the display's connection, or the map file.
    prepare_standard_streams();
    return session_main(argc, argv);
}
