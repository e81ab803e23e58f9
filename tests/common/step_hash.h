// The hash by which the test builds of the games name a step's sound: FNV-1a
// (32 bits) of its samples as little-endian bytes, as the tests compute it
// from vantor-replay --wav.
#pragma once

#include "game/sound.h"

#include <cstdint>

inline std::uint32_t step_hash(const int16_t* samples)
{
    std::uint32_t h = 2166136261u;
    for (int k = 0; k < sound_step_samples; ++k) {
        const unsigned v = static_cast<std::uint16_t>(samples[k]);
        for (unsigned shift = 0; shift < 16; shift += 8)
            h = (h ^ ((v >> shift) & 0xffu)) * 16777619u;
    }
    return h;
}
