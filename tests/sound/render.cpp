// vantor-sound-render: the game's effects rendered through its own mixer for
// the measuring script beside it (measure.py), which does every measurement.
//   vantor-sound-render scenes DIR   every scene into DIR, their index on stdout
//   vantor-sound-render cue NAME X Y SX SY FILE
//                                    effect NAME alone at map place (X, Y)
//                                    heard from the camera (SX, SY) into FILE
// A render is raw 48,000 Hz stereo int16 (native order, left first), from a
// fresh sound state, its trailing silence cut. The scenes: each effect alone,
// centred, at full level, at --volume 10, and with ideal oscillators (only
// their harmonics below 24 kHz, in double precision), so that the difference
// of the two is what the game's oscillators fold back; the thrust held for a
// minute; the ship's shots of a held fire key; a fight of everything at once;
// the stolen voice's pair; and, without files, the energy of each side of an
// effect heard from places across the view and off it.
#include "game/sound.h"
#include "game/state.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct cue_name {
    sound_cue cue;
    const char* name;
    bool placed; // heard from a place (the new game and the congratulation are not)
};

const cue_name cue_names[] = {
    {cue_ship_shot, "ship_shot", true},
    {cue_vantor_shot, "vantor_shot", true},
    {cue_base_shot, "base_shot", true},
    {cue_ship_hit, "ship_hit", true},
    {cue_vantor_hit, "vantor_hit", true},
    {cue_base_hit, "base_hit", true},
    {cue_vantor_destroyed, "vantor_destroyed", true},
    {cue_base_destroyed, "base_destroyed", true},
    {cue_ship_destroyed, "ship_destroyed", true},
    {cue_repair, "repair", true},
    {cue_new_game, "new_game", false},
    {cue_congratulation, "congratulation", false},
};

// The cues heard by where they are (not the ship's own, always full).
const sound_cue distant_cues[] = {cue_vantor_shot, cue_base_shot,        cue_vantor_hit,
                                  cue_base_hit,    cue_vantor_destroyed, cue_base_destroyed};

const char* name_of(sound_cue cue)
{
    for (const cue_name& c : cue_names)
        if (c.cue == cue)
            return c.name;
    return "thrust";
}

// The camera of the renders that choose none, and the view's centre from it.
constexpr int camera_x = 2000, camera_y = 2000;
constexpr int centre_x = camera_x + 320, centre_y = camera_y + 240;

// Steps rendered after the last cue: longer than any effect's tail.
constexpr int tail_steps = 240;

using samples = std::vector<int16_t>;

// The ideal oscillator, for oscillator_routine: the shape's Fourier series
// with every harmonic below half the rate and none above, summed in double
// precision and rounded. A phase that does not move (no pitch) has no
// harmonics to keep: the game's own value stands.
void ideal_oscillator(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out)
{
    if (shape == wave_none || step == 0) {
        game_oscillator(shape, phase, step, out);
        return;
    }
    constexpr double pi = 3.14159265358979323846;
    const uint64_t top = (uint64_t{1} << 31) - 1; // harmonic k is kept while k * step < 2^31
    const uint64_t harmonics = top / step;
    for (int s = 0; s < sound_block; ++s) {
        const uint32_t at = phase + static_cast<uint32_t>(s) * step;
        const double x = 2 * pi * at / 4294967296.0;
        const std::complex<double> turn = std::polar(1.0, x), turn2 = turn * turn;
        std::complex<double> e = turn; // e^(i k x), k odd for the square and the triangle
        double sum = 0;
        if (shape == wave_saw) {
            for (uint64_t k = 1; k <= harmonics; ++k, e *= turn)
                sum += e.imag() / static_cast<double>(k);
            sum *= -2 / pi;
        } else if (shape == wave_square) {
            for (uint64_t k = 1; k <= harmonics; k += 2, e *= turn2)
                sum += e.imag() / static_cast<double>(k);
            sum *= 4 / pi;
        } else {
            for (uint64_t k = 1; k <= harmonics; k += 2, e *= turn2)
                sum += e.real() / (static_cast<double>(k) * static_cast<double>(k));
            sum *= -8 / (pi * pi);
        }
        out[s] = static_cast<int32_t>(std::lround(sum * sound_wave_peak));
    }
}

// One step mixed after the cues that cue() notes, appended to out.
template <typename F> void step(samples& out, F cue)
{
    clear_sound_cues();
    cue();
    int16_t s[sound_step_samples];
    mix_step_sound(s);
    out.insert(out.end(), s, s + sound_step_samples);
}

// out without its trailing silent frames.
void trim(samples& out)
{
    std::size_t n = out.size();
    while (n >= 2 && out[n - 1] == 0 && out[n - 2] == 0)
        n -= 2;
    out.resize(n);
}

// Effect cue alone at (x, y) (or from nowhere), heard from (sx, sy); cued
// times times, every every steps.
samples render_cue(sound_cue cue, bool placed, int x, int y, int sx, int sy, int times = 1, int every = 1)
{
    reset_sound();
    map_sx = sx;
    map_sy = sy;
    samples out;
    for (int k = 0; k < (times - 1) * every + 1; ++k)
        step(out, [&] {
            if (k % every != 0)
                return;
            if (placed)
                cue_sound(cue, static_cast<float>(x), static_cast<float>(y));
            else
                cue_sound(cue);
        });
    for (int k = 0; k < tail_steps; ++k)
        step(out, [] {});
    trim(out);
    return out;
}

// The thrust held at the centre for steps steps, then let go.
samples render_thrust(int steps)
{
    reset_sound();
    map_sx = camera_x;
    map_sy = camera_y;
    samples out;
    for (int k = 0; k < steps; ++k)
        step(out, [] { cue_sound(cue_thrust, centre_x, centre_y); });
    for (int k = 0; k < tail_steps; ++k)
        step(out, [] {});
    trim(out);
    return out;
}

// Ten seconds of a fight: the thrust held, and every effect again and again
// from places over the view and around it, as a busy scene has them.
samples render_fight()
{
    reset_sound();
    map_sx = camera_x;
    map_sy = camera_y;
    samples out;
    for (int k = 0; k < 600; ++k)
        step(out, [k] {
            cue_sound(cue_thrust, centre_x, centre_y);
            for (int c = 0; c < 10; ++c)
                if ((k + 7 * c) % (5 + c) == 0)
                    cue_sound(cue_names[c].cue, static_cast<float>(camera_x - 200 + (k * 37 + c * 101) % 1040),
                              static_cast<float>(camera_y - 150 + (k * 53 + c * 71) % 780));
        });
    trim(out);
    return out;
}

// The largest magnitude of a render.
int peak_of(const samples& s)
{
    int p = 0;
    for (int16_t v : s)
        p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

constexpr int shot_count = 46, shot_every = 21;

// The stolen voice's scene: every voice taken by the base's explosion, the
// first (and so the oldest and quietest) heard from where its peak is
// first_peak, the others each at about 1,500 (so that the sum never reaches
// the limiter); at step steal_step the ship's shot takes the first voice.
constexpr int steal_step = 20;

// The place right of the view where the base's explosion peaks at or below
// most, the first of them 4 cells apart.
int place_quieter_than(int most)
{
    for (int off = 0; off < 4000; off += 4)
        if (peak_of(render_cue(cue_base_destroyed, true, camera_x + 640 + off, centre_y, camera_x, camera_y)) <= most)
            return camera_x + 640 + off;
    return -1;
}

samples render_steal(int first_x, int others_x)
{
    reset_sound();
    map_sx = camera_x;
    map_sy = camera_y;
    samples out;
    for (int k = 0; k < steal_step + 10; ++k)
        step(out, [&] {
            if (k < sound_voices)
                cue_sound(cue_base_destroyed, static_cast<float>(k == 0 ? first_x : others_x), centre_y);
            if (k == steal_step)
                cue_sound(cue_ship_shot, centre_x, centre_y);
        });
    return out;
}

bool write_raw(const std::string& path, const samples& s)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(s.data(), sizeof(int16_t), s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok;
}

// The energy (sum of squares) of each side of a render.
void side_energy(const samples& s, double& left, double& right)
{
    left = right = 0;
    for (std::size_t k = 0; k + 1 < s.size(); k += 2) {
        left += static_cast<double>(s[k]) * s[k];
        right += static_cast<double>(s[k + 1]) * s[k + 1];
    }
}

// The index's entry of the energies of a distant cue heard from each place of
// a line: along the view's middle row from its left edge to its right, and
// away from each edge, 4 cells a step (a source faster than any that moves
// relative to the view), to 1,200 cells beyond it.
void print_places(sound_cue cue, bool& first)
{
    struct line {
        const char* name;
        int x0, y0, dx, dy, count;
    };
    const line lines[] = {
        {"across", camera_x, centre_y, 8, 0, 81},
        {"off_right", camera_x + 640, centre_y, 4, 0, 301},
        {"off_left", camera_x, centre_y, -4, 0, 301},
        {"off_top", centre_x, camera_y + 480, 0, 4, 301},
        {"off_bottom", centre_x, camera_y, 0, -4, 301},
    };
    for (const line& l : lines) {
        std::printf("%s\n  {\"cue\": \"%s\", \"line\": \"%s\", \"step_cells\": %d, \"energy\": [", first ? "" : ",",
                    name_of(cue), l.name, l.dx != 0 ? std::abs(l.dx) : std::abs(l.dy));
        first = false;
        for (int k = 0; k < l.count; ++k) {
            double left = 0, right = 0;
            side_energy(render_cue(cue, true, l.x0 + k * l.dx, l.y0 + k * l.dy, camera_x, camera_y), left, right);
            std::printf("%s[%.0f, %.0f]", k ? ", " : "", left, right);
        }
        std::printf("]}");
    }
}

int scenes(const std::string& dir)
{
    auto put = [&](const std::string& name, const samples& s) {
        if (write_raw(dir + "/" + name + ".raw", s))
            return true;
        std::fprintf(stderr, "vantor-sound-render: cannot write %s/%s.raw\n", dir.c_str(), name.c_str());
        return false;
    };
    for (const cue_name& c : cue_names) {
        const samples s = render_cue(c.cue, c.placed, centre_x, centre_y, camera_x, camera_y);
        samples quiet(s.size());
        scale_sound(s.data(), quiet.data(), static_cast<int>(s.size()), 10);
        oscillator_routine = ideal_oscillator;
        const samples ideal = render_cue(c.cue, c.placed, centre_x, centre_y, camera_x, camera_y);
        oscillator_routine = game_oscillator;
        if (!put(std::string("fx-") + c.name, s) || !put(std::string("quiet-") + c.name, quiet) ||
            !put(std::string("ideal-") + c.name, ideal))
            return 1;
    }
    const samples thrust = render_thrust(60 * 60);
    samples quiet(thrust.size());
    scale_sound(thrust.data(), quiet.data(), static_cast<int>(thrust.size()), 10);
    // The ship's shots as a held fire key gives them, 21 steps apart.
    if (!put("shots", render_cue(cue_ship_shot, true, centre_x, centre_y, camera_x, camera_y, shot_count, shot_every)))
        return 1;
    if (!put("fx-thrust", thrust) || !put("quiet-thrust", quiet) || !put("fight", render_fight()))
        return 1;
    const int others_x = place_quieter_than(1500), first_a = place_quieter_than(800),
              first_b = place_quieter_than(400);
    if (others_x < 0 || first_a < 0 || first_b < 0) {
        std::fprintf(stderr, "vantor-sound-render: no place right of the view is quiet enough for the stolen voice\n");
        return 1;
    }
    if (!put("steal-a", render_steal(first_a, others_x)) || !put("steal-b", render_steal(first_b, others_x)))
        return 1;

    std::printf("{\"rate\": %d, \"step_frames\": %d, \"steal_frame\": %d, \"shot_count\": %d, "
                "\"shot_every\": %d,\n \"effects\": [",
                sound_rate, sound_step_frames, steal_step * sound_step_frames, shot_count, shot_every);
    for (const cue_name& c : cue_names)
        std::printf("\"%s\", ", c.name);
    std::printf("\"thrust\"],\n \"places\": [");
    bool first = true;
    for (sound_cue c : distant_cues)
        print_places(c, first);
    std::printf("]}\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "scenes") == 0)
        return scenes(argv[2]);
    if (argc == 8 && std::strcmp(argv[1], "cue") == 0) {
        for (const cue_name& c : cue_names)
            if (std::strcmp(argv[2], c.name) == 0) {
                const samples s = render_cue(c.cue, c.placed, std::atoi(argv[3]), std::atoi(argv[4]),
                                             std::atoi(argv[5]), std::atoi(argv[6]));
                if (write_raw(argv[7], s))
                    return 0;
                std::fprintf(stderr, "vantor-sound-render: cannot write %s\n", argv[7]);
                return 1;
            }
        std::fprintf(stderr, "vantor-sound-render: no effect '%s'\n", argv[2]);
        return 2;
    }
    std::fprintf(stderr, "usage: vantor-sound-render scenes DIR | cue NAME X Y SX SY FILE\n");
    return 2;
}
