// The desktop game's side of the window tests' probe (tests/common/probe_log.h):
// SDL's clock, "path gl" or "path surface" before the first tick, and the
// ship's heading and gun stamp as each tick left them at the end of its
// "tick" line (a test reads the heading from here: the ship's pixels also
// depend on where within a cell it is). A file "pad" is read and removed at
// a tick: its lines plug in SDL's virtual gamepad ("attach"), pull it out
// ("detach"), press or release a button ("button a|b|x|start|back|left|right
// 1|0") and lean the left stick ("stick -32768..32767"); each line is
// answered "pad ok <line>" or "pad failed <line>: <reason>".
#include "tests/common/probe_log.h"

#include "desktop/present.h"
#include "game/state.h"

#include <SDL.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

// The virtual pad's device index while plugged in, else -1, and its joystick.
static int pad_index = -1;
static SDL_Joystick* pad = nullptr;

// The virtual button of a name in the "pad" file, or -1.
static int pad_button(const std::string& name)
{
    static const struct {
        const char* name;
        SDL_GameControllerButton button;
    } buttons[] = {{"a", SDL_CONTROLLER_BUTTON_A},         {"b", SDL_CONTROLLER_BUTTON_B},
                   {"x", SDL_CONTROLLER_BUTTON_X},         {"y", SDL_CONTROLLER_BUTTON_Y},
                   {"start", SDL_CONTROLLER_BUTTON_START}, {"back", SDL_CONTROLLER_BUTTON_BACK},
                   {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT}};
    for (const auto& b : buttons)
        if (name == b.name)
            return b.button;
    return -1;
}

// Carries out one line of the "pad" file; the reason when it cannot.
static std::string pad_command(const std::string& line)
{
    char word[16] = "", name[16] = "";
    int value = 0;
    if (std::sscanf(line.c_str(), "%15s", word) != 1)
        return "empty";
    const std::string command = word;
    if (command == "attach") {
        if (pad)
            return "plugged in already";
        pad_index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        pad = pad_index >= 0 ? SDL_JoystickOpen(pad_index) : nullptr;
        return pad ? "" : SDL_GetError();
    }
    if (!pad)
        return "no pad plugged in";
    if (command == "detach") {
        SDL_JoystickClose(pad);
        pad = nullptr;
        const int index = pad_index;
        pad_index = -1;
        return SDL_JoystickDetachVirtual(index) == 0 ? "" : SDL_GetError();
    }
    if (command == "button" && std::sscanf(line.c_str(), "%*s %15s %d", name, &value) == 2 && pad_button(name) >= 0)
        return SDL_JoystickSetVirtualButton(pad, pad_button(name), value ? 1 : 0) == 0 ? "" : SDL_GetError();
    if (command == "stick" && std::sscanf(line.c_str(), "%*s %d", &value) == 1 && value >= -32768 && value <= 32767)
        return SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(value)) == 0
                   ? ""
                   : SDL_GetError();
    return "not understood";
}

// The lines of a "pad" file, if there is one, carried out and answered.
static void take_pad_file()
{
    std::ifstream in("pad");
    if (!in)
        return;
    std::string line;
    while (std::getline(in, line)) {
        const std::string failed = pad_command(line);
        if (failed.empty())
            std::printf("pad ok %s\n", line.c_str());
        else
            std::printf("pad failed %s: %s\n", line.c_str(), failed.c_str());
    }
    std::remove("pad");
}

unsigned long long probe_now_ms() { return static_cast<unsigned long long>(SDL_GetTicks64()); }

bool probe_file_exists(const char* name) { return access(name, F_OK) == 0; }

void probe_remove_file(const char* name) { std::remove(name); }

void probe_replace_file(const char* from, const char* to) { std::rename(from, to); }

void probe_before_tick()
{
    static bool path_told = false;
    if (!path_told) {
        std::printf("path %s\n", surface_path ? "surface" : "gl");
        path_told = true;
    }
    take_pad_file();
}

void probe_tick_fields() { std::printf(" %g %d", static_cast<double>(ships[1].angle), fire_stamp); }

void probe_hold() { SDL_Delay(5); }
