// Angle tables and the angle arithmetic behind every heading, aim and circle.
// Angles are degrees; a heading a points along (sin a, -cos a): 0 down, 90 right,
// 180 up, 270 left.
#pragma once

// Degrees to radians with pi taken as 3.141592653, a hair below pi / 180.
constexpr double degree_k = 0.017453292516666667;

constexpr int fine_table_size = 3600000; // 0 to 3599.999 degrees in 0.001 steps

extern float sin_table[360];
extern float cos_table[360];
extern float* fine_sin_table; // null until build_fine_trig_tables
extern float* fine_cos_table;

// Fills sin_table and cos_table at whole degrees.
void build_trig_tables();

// Whole-degree lookups; any int is reduced into 0..359 (negatives wrap upward).
float sin_deg(int a);
float cos_deg(int a);

// Allocates and fills both fine tables unless either exists already. If the
// memory cannot be had both stay null and circles are simply not drawn.
void build_fine_trig_tables();
void free_fine_trig_tables();

// Degrees in [0, 360], clockwise from straight up, of the direction in which
// point 2 lies seen from point 1. Equal points give 0.
float bearing_to(float x1, float y1, float x2, float y2);

// The shorter of the two arcs between a and b, unsigned, in [0, 180].
float angle_gap(float a, float b);
