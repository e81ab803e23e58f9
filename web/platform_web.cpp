// The platform seam in the browser: the keys of the focused canvas posted to
// the input seam (common/input.h) or a replay's script answering instead, the
// frame converted to RGBA and put on the 2-D canvas, and the waits as real
// waits that hand the page back to the browser.
#include "common/host.h"
#include "common/input.h"
#include "platform/script_keys.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "web/page.h"

#include <cstddef>
#include <emscripten.h>

EM_JS(void, page_put_picture, (const unsigned char* rgba), { vantorPage.putPicture(rgba); });
EM_JS(void, page_wait_begins, (), { vantorPage.waitBegins(); });
EM_JS(void, page_wait_ends, (), { vantorPage.waitEnds(); });

static bool scripted = false;
static const unsigned char* presented = nullptr;
static unsigned char rgba[frame_w * frame_h * 4];

void web_use_script_keys(bool on)
{
    scripted = on;
    release_script_keys();
    take_keys_from(on ? key_source::script : key_source::player);
    presented = nullptr;
}

// A key event of the canvas (web/page.js): the key the page knows it as
// (common/key_names.h; 0 for a release), the number the page gives its
// KeyboardEvent.code, whether it went down and whether it repeats. 1 when
// the game took it (its default action is then suppressed).
extern "C" EMSCRIPTEN_KEEPALIVE int page_post_key(int vk, int place, int down, int repeat)
{
    return post_key(vk, place, down != 0, repeat != 0) ? 1 : 0;
}

// The canvas lost the focus: its keys let go.
extern "C" EMSCRIPTEN_KEEPALIVE void page_release_keys() { post_release_keys(); }

// The whole canvas is overwritten by every picture: nothing to clear.
void platform_begin_frame() {}

// Bottom-up RGB into top-down RGBA (opaque), then onto the canvas.
static void put_picture(const unsigned char* frame)
{
    for (int y = 0; y < frame_h; ++y) {
        const unsigned char* src = frame + static_cast<std::size_t>(frame_h - 1 - y) * frame_w * 3;
        unsigned char* dst = rgba + static_cast<std::size_t>(y) * frame_w * 4;
        for (int x = 0; x < frame_w; ++x, src += 3, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 255;
        }
    }
    page_put_picture(rgba);
}

void platform_show_frame(const unsigned char* frame)
{
    if (!scripted)
        presented = frame;
}

// The last frame the game presented since the previous call, if any:
// converted once to RGBA and put on the canvas.
void present_tick()
{
    if (presented)
        put_picture(presented);
    presented = nullptr;
}

void platform_show_now(const unsigned char* frame)
{
    if (!scripted)
        put_picture(frame);
}

// The page's maps are in its memory: their reads are never long.
bool platform_end_asked() { return false; }

// Asyncify unwinds the game's stack here and rewinds it when the timer fires,
// so the page keeps painting and taking events through the wait; the page is
// told when it begins and ends (a new game is starting).
void platform_wait(int ms)
{
    if (!scripted && ms > 0) {
        page_wait_begins();
        emscripten_sleep(static_cast<unsigned>(ms));
        page_wait_ends();
    }
}
