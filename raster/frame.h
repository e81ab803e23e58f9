// The software frame buffer and its primitives: clear, pixel, line, circle,
// and presentation through the platform seam. Row 0 is the bottom of the
// picture; a pixel is three bytes red, green, blue.
#pragma once

#include <cstddef>

constexpr int frame_w = 640;
constexpr int frame_h = 480;
constexpr std::size_t frame_bytes = 921600; // 640 x 480 x 3

// The largest scale a window shows the frame at (--scale): 5120 x 3840,
// beyond the largest displays sold.
constexpr int max_scale = 8;

extern unsigned char* frame_buffer; // allocated by the start-up code

// Every byte of the frame to 0.
void clear_frame();

// One pixel; nothing outside 0..639 x 0..479. Only the low 8 bits of each
// component are stored.
void plot_pixel(int x, int y, int red, int green, int blue);

// Integer line, both ends included, in the game's own stepping pattern (the
// error starts at the minor difference, so the pixels depend on the direction).
// Only the part that can land in the frame is walked.
void draw_line(int x1, int y1, int x2, int y2, unsigned char red, unsigned char green, unsigned char blue);

// Circle outline from the fine tables, 50 / r degrees per step over the lower
// and upper half, each step plotting a pair mirrored about the centre column.
// r below 0 or NaN counts as 0, above 9999 as 9999; nothing without the tables.
void draw_circle(double cx, double cy, double r, int red, int green, int blue);

// Hands the whole frame to the window.
void present_frame();
