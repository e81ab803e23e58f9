// The game's icon: the ship in a small cave, drawn by the game's own map view
// and ship drawing on the null platform, cropped around the ship and scaled
// to any square size by area averaging.
#pragma once

#include <string>
#include <vector>

// The side of the square cropped from the frame around the ship.
constexpr int icon_crop = 32;

// Draws the icon's scene with the game's code and returns the crop, 8-bit
// RGB, top row first; the run's buffers are had and freed again. Empty when
// they cannot be had.
std::vector<unsigned char> draw_icon_crop();

// A w x h RGB picture (top row first) scaled to out_w x out_h: each output
// pixel the area-weighted mean of the input pixels it covers, rounded.
std::vector<unsigned char> scale_picture(const std::vector<unsigned char>& rgb, int w, int h, int out_w, int out_h);

// Writes the icon at size x size pixels to path as a PNG, through the tools'
// output rule. False with the reason in error.
bool write_icon(const char* path, int size, std::string& error);
