// The player's data folder and its default map: the XDG rule, the folders
// made when missing, the map tool found beside the game and run behind a
// loading screen that shows its stages.
#include "desktop/data_map.h"
#include "common/map_making.h"

#include "platform/platform.h"
#include "system/system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string data_folder(const char* xdg_data_home, const char* home)
{
    if (xdg_data_home && xdg_data_home[0] == '/')
        return std::string(xdg_data_home) + "/vantor";
    if (home && *home)
        return std::string(home) + "/.local/share/vantor";
    return "";
}

// HOME, or the password entry's home when HOME is unset or empty.
static std::string home_folder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string data_map_path(std::string& error)
{
    const std::string home = home_folder();
    const std::string folder = data_folder(std::getenv("XDG_DATA_HOME"), home.c_str());
    if (folder.empty()) {
        error = "no data folder: XDG_DATA_HOME and HOME are unset and the user has no home";
        return "";
    }
    return folder + "/map/0.map";
}

std::string map_tool_beside(const std::string& game_path, const char* relative_bin)
{
    const std::size_t slash = game_path.rfind('/');
    if (slash == std::string::npos) // the game's own file unknown: no program is run from the current folder
        return "";
    const std::string folder = game_path.substr(0, slash);
    for (const std::string& tool : {folder + "/" + relative_bin + "/vantor-map", folder + "/../tools/map/vantor-map"})
        if (is_program(tool.c_str()))
            return tool;
    return "";
}

// The last line the tool printed that is not empty, without the tool's name
// in front ("vantor-map: "), at most 70 characters (the screen's width).
static std::string last_line(const std::string& printed)
{
    std::size_t end = printed.size();
    while (end > 0 && (printed[end - 1] == '\n' || printed[end - 1] == '\r'))
        --end;
    if (end == 0)
        return "";
    const std::size_t start = printed.rfind('\n', end - 1);
    std::string line = printed.substr(start == std::string::npos ? 0 : start + 1,
                                      end - (start == std::string::npos ? 0 : start + 1));
    const std::string prefix = "vantor-map: ";
    if (line.compare(0, prefix.size(), prefix) == 0)
        line.erase(0, prefix.size());
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return line.size() > 70 ? line.substr(0, 67) + "..." : line;
}

// The tool's stages: what it printed after "(seed ..., ... vantors): " on its
// first line.
static std::string stages_of(const std::string& printed)
{
    const std::size_t start = printed.find("): ");
    if (start == std::string::npos)
        return "";
    const std::size_t end = printed.find('\n', start);
    return printed.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
}

bool make_default_map(const std::string& tool, const std::string& map, const std::string& home,
                      bool (*stop_asked)(), std::string& error)
{
    const std::string folder = map.substr(0, map.rfind('/'));
    const bool under_home = !home.empty() && folder.compare(0, home.size() + 1, home + "/") == 0;
    const std::string shown = under_home ? "~" + folder.substr(home.size()) : folder;
    std::fprintf(stderr, "vantor: making the default map %s with %s\n", map.c_str(),
                 tool.empty() ? "(no map tool found)" : tool.c_str());
    show_map_making(shown, "", "");
    if (tool.empty()) {
        error = "no vantor-map found beside the game";
        show_map_making(shown, "", "Map not made: no map tool beside the game");
        platform_wait(3000);
        return false;
    }

    // The tool's progress comes on its stderr, into the pipe.
    child_setup setup;
    setup.pipe_err = true;
    child_process child;
    if (!start_child({tool, "generate", "-o", map}, setup, child, error)) {
        show_map_making(shown, "", "Map not made: the map tool did not start");
        platform_wait(3000);
        return false;
    }

    // The tool's stderr until it closes or the tool has ended (a process the
    // tool started may hold the pipe open after it), the window's events in
    // between. A tool told to stop that is still there after
    // tool_stop_grace_ms is killed.
    std::string printed, stages;
    bool stopped = false, killed = false, ended = false;
    std::chrono::steady_clock::time_point stop_time;
    for (;;) {
        if (!stopped && stop_asked()) {
            stop_child(child, false);
            stopped = true;
            stop_time = std::chrono::steady_clock::now();
        }
        if (stopped && !killed &&
            std::chrono::steady_clock::now() - stop_time >= std::chrono::milliseconds(tool_stop_grace_ms)) {
            std::fprintf(stderr, "vantor: %s did not stop within %d s of SIGTERM: killed (SIGKILL); "
                                 "it may have left a temporary file beside %s\n",
                         tool.c_str(), tool_stop_grace_ms / 1000, map.c_str());
            stop_child(child, true);
            killed = true;
        }
        // Once the tool has ended, what it left in the pipe is read (a bounded
        // amount: another writer may go on) and the waiting is over.
        ended = ended || wait_child(child, 0);
        bool closed = false;
        for (int pieces = ended ? 256 : 1; pieces > 0 && !closed; --pieces) {
            char chunk[512];
            const std::size_t got = read_child_pipe(child, chunk, sizeof chunk, ended ? 0 : 10, closed);
            if (got == 0 && !closed)
                break;
            if (got > 0) {
                std::fwrite(chunk, 1, got, stderr);
                printed.append(chunk, got);
                if (stages_of(printed) != stages) {
                    stages = stages_of(printed);
                    show_map_making(shown, stages, "");
                }
            }
        }
        if (closed || ended)
            break;
        platform_wait(10);
    }
    close_child_pipe(child);
    if (!wait_child(child, -1)) {
        error = "cannot learn how " + tool + " ended";
        show_map_making(shown, stages, "Map not made: the map tool's end is unknown");
        platform_wait(3000);
        return false;
    }
    if (stopped) {
        error = killed ? "killed, as it did not stop when the game was closed" : "stopped, as the game was closed";
        return false;
    }
    if (child_succeeded(child))
        return true;
    const std::string how = child_end_text(child), said = last_line(printed);
    error = tool + " ended with " + how + (said.empty() ? "" : ": " + said);
    show_map_making(shown, stages, "Map not made: the map tool ended with " + how, said);
    platform_wait(3000);
    return false;
}
