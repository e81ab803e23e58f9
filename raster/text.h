// Text in the built-in 8 x 12 bitmap font. A caller prints its line into
// text_line, then draw_text draws it; print_text does both.
#pragma once

constexpr int text_line_size = 1000;

// The line every caller prints into before drawing it (allocated at start-up).
extern char* text_line;

// Rows 1 to 12 of the glyphs of codes 32 to 126, top row first, bit 7 leftmost.
extern const unsigned char glyph_table[95][12];

// The game's name and release, on the loading screen and over every frame.
constexpr const char* product_banner = "Vantor 1.0";

// Draws text_line with its first cell at column x and the cells' top row at
// y - 1, ink only, 8 columns a character. A code without a glyph moves the pen
// on and draws nothing.
void draw_text(int x, int y, int red, int green, int blue);

// Formats into text_line (truncated to fit), then draws it as draw_text does.
void print_text(int x, int y, int red, int green, int blue, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
