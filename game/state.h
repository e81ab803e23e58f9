// The run's state: every global a frame step reads or writes, listed in one
// place. Each variable is defined by the module named beside it; the snapshot
// below copies all of them, so a save and restore cannot forget one.
#pragma once

#include "world/tables.h" // vantors, bullets, ships, bases and their counts (world/tables.cpp)

#include <cstdint>

extern int map_sx, map_sy;      // camera: map position of the view's bottom-left pixel (game/camera.cpp)
extern int screen_w, screen_h;  // the view size, 640 x 480 (game/camera.cpp)
extern int frame_count;         // raised once per frame step, never reset, wraps (game/state.cpp)
extern int fire_stamp;          // frame_count of the last shot; 0 means the gun is ready (game/ship.cpp)
extern uint32_t random_state;   // the generator's state, 1 at program start (game/random.cpp)

constexpr int vantor_awake_slots = 100;
extern int vantor_awake[vantor_awake_slots]; // 1 awake, 0 asleep; rewritten every frame (game/vantors.cpp)

// The grid (world/map.h), the frame buffer (raster/frame.h) and the text line
// are the run's heap blocks; the frame step never changes the grid, and the
// frame and the text line are drawn afresh every frame, so they are not part
// of the snapshot.

// frame_count mod n in 0..n-1, also once frame_count has wrapped negative, so
// the rhythms of the vantors and the bases go on through the wrap.
int frame_mod(int n);

// frame_count + 1, wrapping as two's complement after 2^31 frames.
void advance_frame_count();

// A copy of every global above and of the four tables with their counts.
struct run_snapshot {
    vantor_entity vantors[vantor_slots];
    bullet_entity bullets[bullet_slots];
    ship_entity ships[ship_slots];
    base_entity bases[base_slots];
    int vantor_count, bullet_count, ship_count, base_count;
    int map_sx, map_sy;
    int frame_count, fire_stamp;
    uint32_t random_state;
    int vantor_awake[vantor_awake_slots];
};

void save_run(run_snapshot& s);
void restore_run(const run_snapshot& s);

// True when two snapshots hold the same state: every int bit for bit, every
// float word by its bits or as two NaNs, since which NaN a sum of NaNs gives
// depends on the operand order the compiler picks.
bool same_run(const run_snapshot& a, const run_snapshot& b);

// The rule globals as a program start has them: frame_count 0, the gun
// ready, the generator at 1, the camera at (0, 0), no vantor awake. The
// tables are not touched.
void reset_run_clocks();
