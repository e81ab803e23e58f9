// The map tool's own random numbers: a 64-bit mixing generator whose output is
// the same on every machine and library, and a hash for noise lattices, so a
// seed always gives the same map.
#pragma once

#include <cstdint>

struct map_rng {
    uint64_t state;
};

// The 64-bit finaliser of the generator: a bijective scramble of x.
inline uint64_t mix64(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// A generator for one stage of the work, so stages don't disturb each other.
inline map_rng make_rng(uint64_t seed, uint64_t stage) { return map_rng{mix64(seed ^ mix64(stage + 1))}; }

inline uint64_t next_u64(map_rng& r)
{
    r.state += 0x9e3779b97f4a7c15ull;
    return mix64(r.state);
}

// Uniform in 0..n-1 (n > 0), by multiply-and-shift rather than modulo.
inline uint32_t below(map_rng& r, uint32_t n)
{
    return static_cast<uint32_t>(((next_u64(r) >> 32) * static_cast<uint64_t>(n)) >> 32);
}

// Uniform in lo..hi inclusive.
inline int between(map_rng& r, int lo, int hi) { return lo + static_cast<int>(below(r, static_cast<uint32_t>(hi - lo + 1))); }

// A value in 0..n-1 fixed by the seed, a layer number and a lattice point.
inline uint32_t lattice_value(uint64_t seed, uint32_t layer, int i, int j, uint32_t n)
{
    uint64_t key = seed ^ (static_cast<uint64_t>(layer) << 56) ^ (static_cast<uint64_t>(static_cast<uint32_t>(i)) << 28) ^
                   static_cast<uint64_t>(static_cast<uint32_t>(j));
    return static_cast<uint32_t>(((mix64(mix64(key)) >> 32) * static_cast<uint64_t>(n)) >> 32);
}
