// Bitmap text drawing over the frame buffer.
#include "raster/text.h"

#include "raster/frame.h"

#include <cstdarg>
#include <cstdio>

char* text_line = nullptr;

void draw_text(int x, int y, int red, int green, int blue)
{
    int pen = x;
    // Read as unsigned, bytes above 127 fail the range test instead of turning negative; the skip
    // still advances the pen.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text_line); *c; ++c, pen += 8) {
        if (*c < 32 || *c > 126)
            continue;
        const unsigned char* rows = glyph_table[*c - 32];
        // Glyph rows run top down while frame rows count upward, so row i - 1 lands at y - i.
        for (int i = 1; i <= 12; ++i)
            for (int j = 0; j < 8; ++j)
                if (rows[i - 1] & (0x80 >> j))
                    plot_pixel(pen + j, y - i, red, green, blue);
    }
}

void print_text(int x, int y, int red, int green, int blue, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // text_line is the output here, so it must not also be passed as an argument.
    std::vsnprintf(text_line, text_line_size, format, args);
    va_end(args);
    draw_text(x, y, red, green, blue);
}
