// The record every object table holds: ten 32-bit little-endian words, stored
// raw in the map file. Words 0 to 4 mean the same in every table; words 5 to 9
// are named per kind, so each kind has its own view of the same 40-byte entity
// layout. An object is in play when active is exactly 1, its slot free at 0.
#pragma once

#include <cstddef>
#include <cstdint>

struct vantor_entity {
    int32_t active, id;
    float x, y, angle;
    float spare5;
    float hp, hp_max;
    float spare8, spare9;
};

struct bullet_entity {
    int32_t active, id;
    float x, y, angle;
    float vx, vy;
    float damage;
    int32_t owner;       // index of the vantor or base that fired; 0 for the ship's shots
    int32_t from_player; // 1 for the ship's shots
};

struct ship_entity {
    int32_t active, id;
    float x, y, angle;
    float vx, vy;
    float spare7;
    float hp, hp_max;
};

struct base_entity {
    int32_t active, id;
    float x, y, angle;
    float spare5, spare6, spare7;
    float hp, hp_max;
};

constexpr std::size_t entity_bytes = 40;

#define VANTOR_CHECK_ENTITY(T)                                                                                      \
    static_assert(sizeof(T) == entity_bytes, #T " must be 40 bytes");                                               \
    static_assert(offsetof(T, active) == 0 && offsetof(T, id) == 4 && offsetof(T, x) == 8 && offsetof(T, y) == 12 && \
                      offsetof(T, angle) == 16,                                                                     \
                  #T " words 0 to 4")
VANTOR_CHECK_ENTITY(vantor_entity);
VANTOR_CHECK_ENTITY(bullet_entity);
VANTOR_CHECK_ENTITY(ship_entity);
VANTOR_CHECK_ENTITY(base_entity);
#undef VANTOR_CHECK_ENTITY

static_assert(offsetof(vantor_entity, spare5) == 20 && offsetof(vantor_entity, hp) == 24 &&
                  offsetof(vantor_entity, hp_max) == 28 && offsetof(vantor_entity, spare8) == 32 &&
                  offsetof(vantor_entity, spare9) == 36,
              "vantor words 5 to 9");
static_assert(offsetof(bullet_entity, vx) == 20 && offsetof(bullet_entity, vy) == 24 &&
                  offsetof(bullet_entity, damage) == 28 && offsetof(bullet_entity, owner) == 32 &&
                  offsetof(bullet_entity, from_player) == 36,
              "bullet words 5 to 9");
static_assert(offsetof(ship_entity, vx) == 20 && offsetof(ship_entity, vy) == 24 &&
                  offsetof(ship_entity, spare7) == 28 && offsetof(ship_entity, hp) == 32 &&
                  offsetof(ship_entity, hp_max) == 36,
              "ship words 5 to 9");
static_assert(offsetof(base_entity, spare5) == 20 && offsetof(base_entity, spare6) == 24 &&
                  offsetof(base_entity, spare7) == 28 && offsetof(base_entity, hp) == 32 &&
                  offsetof(base_entity, hp_max) == 36,
              "base words 5 to 9");
