// The e2e tests' probe: one line on stdout for every tick and every wait of
// the main loop, "tick <stepped> <frame_count> <ms> <heading> <fire_stamp>"
// and "wait <ms>", with ms the milliseconds since SDL started and the ship's
// heading and gun stamp as the tick left them (a test reads the heading from
// here: the ship's pixels also depend on where within a cell it is); "path
// gl" or "path surface" before the first tick. While a file "freeze" exists in the working folder, the first
// tick that stepped writes the frame buffer it has just shown to frame.rgb,
// says "frozen <frame_count>" and holds the game until the file is gone, so a
// test can grab the window and compare. A file "pad" is read and removed at a
// tick: its lines plug in SDL's virtual gamepad ("attach"), pull it out
// ("detach"), press or release a button ("button a|b|x|start|back|left|right
// 1|0") and lean the left stick ("stick -32768..32767"); each line is answered
// "pad ok <line>" or "pad failed <line>: <reason>". A file "destroy" is
// removed at a tick and every vantor and enemy base taken out of play, so the
// next step wins the game; "destroyed" says so. Each frame step's sound as it
// is queued is "sound <step> <hash> <volume>", hash the FNV-1a of its
// samples' little-endian bytes in hex; "dropped <step>" names a step whose
// sound the queue dropped, wholly or in part. Linked only into vantor_probe.
#include "tests/common/step_hash.h"
#include "game/state.h"
#include "world/tables.h"
#include "raster/frame.h"
#include "desktop/present.h"
#include "desktop/probe.h"

#include <SDL.h>
#include <cstdint>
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

// The frame buffer to frame.rgb, whole before it appears under that name.
static void dump_frame()
{
    std::FILE* out = std::fopen("frame.rgb.tmp", "wb");
    if (!out)
        return;
    const bool written = std::fwrite(frame_buffer, 1, 640 * 480 * 3, out) == 640 * 480 * 3;
    if (std::fclose(out) == 0 && written)
        std::rename("frame.rgb.tmp", "frame.rgb");
}

void probe_tick(bool stepped)
{
    static bool path_told = false;
    if (!path_told) {
        std::printf("path %s\n", surface_path ? "surface" : "gl");
        path_told = true;
    }
    take_pad_file();
    if (access("destroy", F_OK) == 0) {
        for (int i = 1; i < vantor_slots; ++i)
            vantors[i].active = 0;
        for (int i = 2; i < base_slots; ++i)
            bases[i].active = 0;
        std::remove("destroy");
        std::printf("destroyed\n");
    }
    std::printf("tick %d %d %llu %g %d\n", stepped ? 1 : 0, frame_count,
                static_cast<unsigned long long>(SDL_GetTicks64()), static_cast<double>(ships[1].angle), fire_stamp);
    if (stepped && access("freeze", F_OK) == 0) {
        dump_frame();
        std::printf("frozen %d\n", frame_count);
        std::fflush(stdout);
        while (access("freeze", F_OK) == 0)
            SDL_Delay(5);
    }
    std::fflush(stdout);
}

void probe_wait()
{
    std::printf("wait %llu\n", static_cast<unsigned long long>(SDL_GetTicks64()));
    std::fflush(stdout);
}

void probe_sound(long long step, const int16_t* samples, int volume)
{
    std::printf("sound %lld %08x %d\n", step, static_cast<unsigned>(step_hash(samples)), volume);
    std::fflush(stdout);
}

void probe_sound_dropped(long long step)
{
    std::printf("dropped %lld\n", step);
    std::fflush(stdout);
}
