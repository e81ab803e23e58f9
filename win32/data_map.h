// The map of the player's data folder on Windows (--data-map, the Start
// menu's way to start): %LOCALAPPDATA%\Vantor\map\0.map, its folders made
// when missing, and the default map made there by vantor-map.exe beside the
// game behind a loading screen.
#pragma once

#include <string>

// The data folder's map: local_app_data + "\Vantor\map\0.map"; empty when
// local_app_data is null or empty.
std::string windows_data_map(const char* local_app_data);

// Makes the folders of map; true when the map is there already or must be
// made (make set then). False with the reason in error.
bool prepare_windows_data_map(const std::string& map, bool& make, std::string& error);

// Runs `vantor-map.exe generate -o map` (the tool in the game's own folder)
// and waits for it, the loading screen saying that the default map is being
// made and where, the window's messages taken meanwhile. A close of the
// window ends the tool (it may leave its temporary file beside the map). True
// when the tool wrote the map, else the reason in error, also shown on the
// screen for 3 s.
bool make_windows_data_map(const std::string& map, std::string& error);
