// The frame step: the order of everything that happens in one frame. The
// order is the behaviour: counts are taken once, the passes run in turn, the
// win text follows those counts and a new game comes after the text.
#include "game/frame_step.h"

#include "game/bases.h"
#include "game/kept_start.h"
#include "game/camera.h"
#include "game/bullets.h"
#include "game/ship.h"
#include "game/sound.h"
#include "game/start.h"
#include "game/state.h"
#include "game/vantors.h"
#include "game/keys.h"
#include "platform/platform.h"
#include "raster/frame.h"
#include "raster/text.h"
#include "world/map.h"
#include "world/tables.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

void (*bullet_pass_routine)() = bullet_pass;

// One row of the view: 0xFF in all three bytes for rock, 0 for anything else.
// Branch-free over non-aliasing rows, so the compiler vectorises it. Spreading
// each cell over three bytes needs a byte shuffle, which plain x86-64 lacks, so
// there the row is built for the shuffling instruction sets too and the best
// one the machine has is picked when the program loads.
#if defined(__wasm_simd128__)
// In the page, sixteen cells a step: their test in one compare, spread over
// their 48 bytes by three byte shuffles.
static void draw_map_row(const unsigned char* __restrict cell, unsigned char* __restrict px)
{
    const v128_t rock = wasm_i8x16_splat(1);
    const v128_t spread[3] = {wasm_i8x16_make(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5),
                              wasm_i8x16_make(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10),
                              wasm_i8x16_make(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15)};
    for (int j = 0; j < 640; j += 16) {
        const v128_t v = wasm_i8x16_eq(wasm_v128_load(cell + j), rock);
        for (int k = 0; k < 3; ++k)
            wasm_v128_store(px + 3 * j + 16 * k, wasm_i8x16_swizzle(v, spread[k]));
    }
}
#else
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "ssse3", "default")))
#endif
static void draw_map_row(const unsigned char* __restrict cell, unsigned char* __restrict px)
{
    for (int j = 0; j < 640; ++j) {
        unsigned char v = static_cast<unsigned char>(-(cell[j] == 1));
        px[3 * j] = v;
        px[3 * j + 1] = v;
        px[3 * j + 2] = v;
    }
}
#endif

// Each row of cells lies in a page of its own, which the processor's own
// prefetching does not enter; between two frames of the game the cells have
// left the caches. So the cells of the row a few rows on are asked for while
// this one is drawn, and the view meets them in the cache.
constexpr int view_prefetch_rows = 8;

void draw_map_view()
{
    for (int i = 0; i < 480; ++i) {
        if (i + view_prefetch_rows < 480) {
            const unsigned char* ahead = map_data + map_sx + static_cast<std::size_t>(i + view_prefetch_rows + map_sy) * map_size;
            for (int j = 0; j < 640; j += 64)
                __builtin_prefetch(ahead + j);
            __builtin_prefetch(ahead + 639);
        }
        draw_map_row(map_data + map_sx + static_cast<std::size_t>(i + map_sy) * map_size,
                     frame_buffer + static_cast<std::size_t>(i) * 640 * 3);
    }
}

// The vantor, base and ship passes: each visits its table up to the frame's
// count, in index order, the records in play (the vantors also awake).
static void vantor_pass()
{
    for (int i = 1; i <= vantor_count; ++i)
        if (vantors[i].active == 1 && vantor_awake[i] == 1) {
            draw_vantor(i);
            steer_vantor(i);
        }
}

static void base_pass()
{
    for (int i = 0; i <= base_count; ++i)
        if (bases[i].active == 1) {
            draw_base(i);
            steer_base(i);
        }
}

static void ship_pass()
{
    for (int i = 0; i <= ship_count; ++i)
        if (ships[i].active == 1) {
            draw_ship(i);
            move_ship(i);
        }
}

// The three text lines over the frame, and the win text when no vantor and
// only the home base are counted.
static void draw_frame_text()
{
    print_text(100, 465, 0, 0, 255, "%s", product_banner);
    print_text(100, 450, 0, 0, 255, "Press F2 for new game");
    print_text(100, 435, 0, 0, 255, "Z,X for reactor and fire, Greater,Lesser for axing.");
    if (vantor_count == 0 && base_count == 1) {
        print_text(100, 405, 0, 0, 255, "Congratulations");
        print_text(100, 390, 0, 0, 255, "all vantors and bases");
        print_text(100, 375, 0, 0, 255, "have been destroyed!");
        cue_sound(cue_congratulation);
    }
}

void frame_step()
{
    platform_begin_frame();
    clamp_camera();
    // The view writes every byte of the frame, black wherever a cleared frame
    // would show through, so it is the clear as well: one pass over the
    // frame's memory instead of two.
    draw_map_view();

    control_ship();
    ship_physics();
    follow_camera();

    advance_frame_count();

    count_vantors();
    wake_vantors();
    count_ships();
    count_bases();
    count_bullets();

    vantor_pass();
    bullet_pass_routine();
    base_pass();
    ship_pass();

    draw_frame_text();

    // With a kept start (levels mode) the new game is its fresh start, made
    // once the step's sound is mixed: no map read, no wait.
    if (key_down(VK_F2) && start_kept()) {
        ask_fresh_start();
    } else if (key_down(VK_F2)) {
        begin_game();
        cue_sound(cue_new_game);
        map_sx = 200;
        map_sy = 200;
        platform_wait(800);
    }

    present_frame();
}
