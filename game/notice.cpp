// The copy of the frame the notices are written into: drawn with the game's
// own text routine by pointing the frame buffer at the copy while it draws.
#include "game/notice.h"

#include "raster/frame.h"
#include "raster/text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

constexpr int line_height = 15; // 12 rows of glyph and 3 between lines

const unsigned char* frame_with_lines(const char* const* lines, int count)
{
    static unsigned char* copy = nullptr;
    if (!copy)
        copy = static_cast<unsigned char*>(std::malloc(frame_bytes));
    if (!copy || !frame_buffer || !text_line)
        return nullptr;
    std::memcpy(copy, frame_buffer, frame_bytes);
    int widest = 0;
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, static_cast<int>(std::strlen(lines[i])));
    const int width = widest * 8 + 16, height = count * line_height + 9;
    const int left = (frame_w - width) / 2, bottom = (frame_h - height) / 2;
    unsigned char* const game_frame = frame_buffer;
    frame_buffer = copy;
    for (int y = bottom; y < bottom + height; ++y)
        std::memset(copy + (static_cast<std::size_t>(y) * frame_w + left) * 3, 0, static_cast<std::size_t>(width) * 3);
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(std::strlen(lines[i]));
        print_text((frame_w - length * 8) / 2, bottom + height - 4 - i * line_height, 255, 255, 255, "%s", lines[i]);
    }
    frame_buffer = game_frame;
    return copy;
}
