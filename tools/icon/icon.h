// The game's icon: the ship in a small cave, drawn by the game's own map view
// and ship drawing on the null platform, cropped around the ship and scaled
// to any square size by area averaging; opaque, or with the rock around the
// cave transparent (the Windows programs' 32-bit icons).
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

// The colour of rock in the map view, which the icon's alpha leaves out.
constexpr unsigned char rock_colour[3] = {255, 255, 255};

// The crop (draw_icon_crop) as a size x size RGBA picture: the rock
// transparent, the cave and the ship opaque, each pixel's alpha the share of
// it they cover and its colour theirs.
std::vector<unsigned char> icon_rgba(const std::vector<unsigned char>& crop, int size);

// Writes the icon at size x size pixels to path as a PNG, through the tools'
// output rule: RGB, or with alpha RGBA (icon_rgba). False with the reason in
// error.
bool write_icon(const char* path, int size, bool alpha, std::string& error);
