// The map of the player's data folder (--data-map, the menu's way to start):
// where the folder is by the XDG rule, its folders made when missing, and the
// default map made there by the installed map tool behind a loading screen.
#pragma once

#include <string>

// The game's data folder: xdg_data_home + "/vantor" when it is set, not empty
// and absolute (the XDG rule ignores a relative one), else home +
// "/.local/share/vantor". Empty when neither gives one (no usable home).
std::string data_folder(const char* xdg_data_home, const char* home);

// The map the menu's game plays: data_folder(...) + "/map/0.map", from the
// environment's XDG_DATA_HOME and HOME (or the password entry's home when HOME
// is unset or empty). Empty with the reason in error when there is no home.
std::string data_map_path(std::string& error);

// The map tool that ships with the game whose program is at game_path: the
// installed layout first (relative_bin: the tools' folder seen from the
// game's, e.g. "../bin"), then the build tree's (../tools/map). Empty when
// neither is an executable file, or when game_path names no folder (the
// game's own file is unknown).
std::string map_tool_beside(const std::string& game_path, const char* relative_bin);

// Runs `tool generate -o map` and waits for it, showing on the loading screen
// that the default map is being made (the shown folder's home written as ~)
// and the tool's stages as it prints them; its messages also go to stderr.
// The window's events are taken meanwhile through platform_wait; once
// stop_asked() is true (the game is being closed) the tool is told to stop
// (SIGTERM: it removes what it began) and waited for, and killed when it has
// not ended tool_stop_grace_ms later. True when the tool wrote the map, else
// the reason in error (with the tool's last line), also shown on the screen.
// How long a map tool told to stop (SIGTERM) may take before it is killed.
constexpr int tool_stop_grace_ms = 5000;

bool make_default_map(const std::string& tool, const std::string& map, const std::string& home,
                      bool (*stop_asked)(), std::string& error);
