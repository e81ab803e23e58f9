// The step's sound against what happens in the steps: every effect starts in
// the step of its event and not before, and a step's samples are exactly the
// mix of the cues the rules gave (where they happened, from where the camera
// was); the busiest scene clips nothing; the thrust never jumps between steps.
// A cue renders alone through whatever oscillators are plugged in; the pan
// keeps the power and the fall-off has no step; repeated shots vary from the
// sound's own generator; a voice given way fades; the volume rounds.
#include "game/load_map.h"
#include "game/sound.h"
#include "game/tick.h"
#include "game_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

struct SoundTest : GameTest {
    void SetUp() override
    {
        GameTest::SetUp();
        reset_sound();
        // A quiet world: the ship alone, at rest in the middle of the view.
        for (base_entity& b : bases)
            b.active = 0;
        ships[1] = ship_entity{1, 1, 510, 510, 0, 0, 0, 0, 10, 10};
        map_sx = 200;
        map_sy = 200;
    }
    void TearDown() override
    {
        GameTest::TearDown();
        reset_sound();
    }
};

using step_samples = std::vector<int16_t>;

bool silent(const step_samples& s)
{
    for (int16_t v : s)
        if (v != 0)
            return false;
    return true;
}

// A cue as the rules should have given it: in step, at map place (x, y)
// unless it is heard from anywhere.
struct heard_cue {
    int step;
    sound_cue cue;
    bool placed;
    float x, y;
};

// A scene: its set-up, a key held over a range of steps (for all steps from
// key_from when key_to is 0), and what tells that the event happened in a
// step (from the state before it and after it), with the cue that event gives.
struct sound_case {
    const char* name;
    std::function<void()> setup;
    int key, key_from, key_to;
    sound_cue cue;
    std::function<bool(const run_snapshot& before, float& x, float& y, bool& placed)> happened;
};

// A slot that held no bullet before the step and holds one of kind now.
bool new_bullet(const run_snapshot& before, bool from_player)
{
    for (int i = 1; i < bullet_slots; ++i)
        if (before.bullets[i].active == 0 && bullets[i].active == 1 && (bullets[i].from_player == 1) == from_player)
            return true;
    return false;
}

bool at_ship(const run_snapshot& before, float& x, float& y, bool& placed)
{
    x = before.ships[1].x;
    y = before.ships[1].y;
    placed = true;
    return true;
}

void place_base(int i, float x, float y, float hp)
{
    bases[i] = base_entity{1, i, x, y, 0, 0, 0, 0, hp, 10};
}

// A bullet of the player's (or an enemy's) just left of (x, y), flying right into it.
void bullet_into(float x, float y, bool player)
{
    bullets[5] = bullet_entity{1, 5, x - 12, y, 0, 0.52f, 0, 2.0f, player ? 0 : 1, player ? 1 : 0};
}

const std::vector<sound_case>& cases()
{
    static const std::vector<sound_case> all = {
        {"ship's shot", [] {}, VK_X, 4, 0, cue_ship_shot,
         [](const run_snapshot& b, float& x, float& y, bool& p) { return new_bullet(b, true) && at_ship(b, x, y, p); }},
        {"vantor's shot", [] { GameTest::place_vantor(1, 560, 560); }, 0, 0, 0, cue_vantor_shot,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = vantors[1].x, y = vantors[1].y, p = true;
             return new_bullet(b, false);
         }},
        {"base's shot", [] { place_base(2, 620, 520, 10); }, 0, 0, 0, cue_base_shot,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = bases[2].x, y = bases[2].y, p = true;
             return new_bullet(b, false);
         }},
        {"hit on the ship", [] { bullet_into(510, 510, false); }, 0, 0, 0, cue_ship_hit,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             return ships[1].hp < b.ships[1].hp && ships[1].active == 1 && at_ship(b, x, y, p);
         }},
        {"ship destroyed", [] { ships[1].hp = 1; bullet_into(510, 510, false); }, 0, 0, 0, cue_ship_destroyed,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             return ships[1].active == 0 && b.ships[1].active == 1 && at_ship(b, x, y, p);
         }},
        {"hit on a vantor", [] { ships[1].active = 0; GameTest::place_vantor(1, 300, 400); bullet_into(300, 400, true); },
         0, 0, 0, cue_vantor_hit,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = 300, y = 400, p = true;
             return vantors[1].hp < b.vantors[1].hp && vantors[1].active == 1;
         }},
        {"vantor destroyed",
         [] { ships[1].active = 0; GameTest::place_vantor(1, 780, 300, 1); bullet_into(780, 300, true); }, 0, 0,
         0, cue_vantor_destroyed,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = 780, y = 300, p = true;
             return vantors[1].active == 0 && b.vantors[1].active == 1;
         }},
        {"hit on a base", [] { ships[1].active = 0; place_base(2, 400, 600, 10); bullet_into(400, 600, true); }, 0, 0,
         0, cue_base_hit,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = 400, y = 600, p = true;
             return bases[2].hp < b.bases[2].hp && bases[2].active == 1;
         }},
        // Off the view to the left: heard, quieter.
        {"base destroyed", [] { ships[1].active = 0; place_base(2, 100, 400, 1); bullet_into(100, 400, true); }, 0, 0,
         0, cue_base_destroyed,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             x = 100, y = 400, p = true;
             return bases[2].active == 0 && b.bases[2].active == 1;
         }},
        // A vantor far off keeps the congratulation away.
        {"repair", [] { ships[1].hp = 5; place_base(1, 530, 510, 10); frame_count = 5;
                       GameTest::place_vantor(1, 9000, 9000); }, 0, 0, 0, cue_repair,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             return ships[1].hp > b.ships[1].hp && at_ship(b, x, y, p);
         }},
        {"thrust", [] {}, VK_Z, 6, 0, cue_thrust,
         [](const run_snapshot& b, float& x, float& y, bool& p) {
             return frame_count >= 6 && at_ship(b, x, y, p);
         }},
        {"new game", [] { set_map_file("/nonexistent/vantor.map"); }, VK_F2, 3, 3, cue_new_game,
         [](const run_snapshot&, float&, float&, bool& p) {
             p = false;
             return frame_count == 3;
         }},
        // The last vantor leaves play quietly before step 8 (taken away by
        // the test), so the text appears in step 8.
        {"congratulation", [] { place_base(1, 510, 300, 10); GameTest::place_vantor(1, 9000, 9000); }, 0, 0, 0,
         cue_congratulation,
         [](const run_snapshot&, float&, float&, bool& p) {
             p = false;
             return vantor_count == 0 && base_count == 1;
         }},
    };
    return all;
}

TEST_F(SoundTest, EveryEffectStartsInTheStepOfItsEventAsTheMixOfItsCues)
{
    for (const sound_case& c : cases()) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        std::vector<step_samples> got;
        std::vector<std::pair<int, int>> cameras;
        std::vector<heard_cue> cues;
        int first = 0;
        for (int step = 1; step <= 400 && (first == 0 || step <= first + 3); ++step) {
            ships[1].vx = ships[1].vy = 0;
            if (std::string(c.name) == "congratulation" && step == 8)
                vantors[1].active = 0;
            run_snapshot before;
            save_run(before);
            if (c.key != 0)
                set_script_key(c.key, step >= c.key_from && (c.key_to == 0 || step <= c.key_to));
            run_tick(true);
            got.emplace_back(step_sound(), step_sound() + sound_step_samples);
            cameras.emplace_back(map_sx, map_sy);
            heard_cue h{step, c.cue, true, 0, 0};
            if (c.happened(before, h.x, h.y, h.placed)) {
                cues.push_back(h);
                if (first == 0)
                    first = step;
            }
        }
        set_map_file(nullptr);
        ASSERT_GT(first, 1) << "the event happens within 400 steps, after the first";
        for (int s = 1; s < first; ++s)
            ASSERT_TRUE(silent(got[s - 1])) << "step " << s << " before the event";
        EXPECT_FALSE(silent(got[first - 1])) << "the event's step " << first;
        // The same samples from the cues alone, heard from the same cameras.
        reset_sound();
        std::size_t next = 0;
        step_samples mixed(sound_step_samples);
        for (std::size_t s = 0; s < got.size(); ++s) {
            map_sx = cameras[s].first;
            map_sy = cameras[s].second;
            clear_sound_cues();
            for (; next < cues.size() && cues[next].step == static_cast<int>(s) + 1; ++next) {
                if (cues[next].placed)
                    cue_sound(cues[next].cue, cues[next].x, cues[next].y);
                else
                    cue_sound(cues[next].cue);
            }
            mix_step_sound(mixed.data());
            EXPECT_EQ(mixed, got[s]) << "step " << s + 1;
        }
    }
}

// The largest jump between neighbouring frames of one channel in s, from
// frame 1 on (frame 0 is compared with the step before by the caller).
int largest_jump(const step_samples& s)
{
    int most = 0;
    for (int f = 1; f < sound_step_frames; ++f)
        for (int c = 0; c < 2; ++c)
            most = std::max(most, std::abs(s[2 * f + c] - s[2 * (f - 1) + c]));
    return most;
}

TEST_F(SoundTest, ThrustFlowsAcrossStepBoundariesAndFadesInAndOut)
{
    // Thrust from step 2 to 700 (long enough for its noise to come round)
    // while the ship drifts right across the view.
    ships[1].vx = 0.4f;
    std::vector<step_samples> got;
    for (int step = 1; step <= 720; ++step) {
        ships[1].vy = 0;
        ships[1].x = 510 + static_cast<float>(step % 200);
        set_script_key(VK_Z, step >= 2 && step <= 700);
        run_tick(true);
        got.emplace_back(step_sound(), step_sound() + sound_step_samples);
    }
    EXPECT_TRUE(silent(got[0]));
    EXPECT_FALSE(silent(got[1]));
    EXPECT_TRUE(silent(got.back())) << "the thrust ends once released";
    int inside = 0, across = 0;
    for (std::size_t s = 1; s < got.size(); ++s) {
        inside = std::max(inside, largest_jump(got[s]));
        for (int c = 0; c < 2; ++c)
            across = std::max(across, std::abs(got[s][c] - got[s - 1][2 * (sound_step_frames - 1) + c]));
    }
    EXPECT_GT(inside, 0);
    EXPECT_LE(across, inside) << "a step boundary jumps no further than the sound does within a step";
    // The start and end ramp: the first frames of the thrust are near silence.
    EXPECT_LT(std::abs(got[1][0]) + std::abs(got[1][1]), 200);
}

TEST_F(SoundTest, BusiestSceneClipsNothingAndPeaksAtMinusOneDecibel)
{
    // Every vantor slot awake round the ship and firing, every base, the
    // bullet table full of the player's and the enemy's shots hitting all
    // of them, the ship thrusting and firing.
    for (int i = 1; i < vantor_slots; ++i)
        place_vantor(i, 380.0f + static_cast<float>(i % 10) * 28, 380.0f + static_cast<float>(i / 10) * 28, 1e9f);
    for (int i = 1; i < base_slots; ++i)
        place_base(i, 300.0f + static_cast<float>(i) * 20, 470, 1e9f);
    for (int i = 1; i < bullet_slots; ++i) {
        const bool player = i % 2 == 0;
        const float x = player ? vantors[1 + i % 99].x : 510, y = player ? vantors[1 + i % 99].y : 510;
        bullets[i] = bullet_entity{1, i, x - 3, y, 0, 0.52f, 0, 0.0f, player ? 0 : 1, player ? 1 : 0};
    }
    ships[1].hp = ships[1].hp_max = 1e9f;
    set_script_key(VK_Z, true);
    set_script_key(VK_X, true);
    int peak = 0;
    for (int step = 1; step <= 240; ++step) {
        run_tick(true);
        for (int k = 0; k < sound_step_samples; ++k)
            peak = std::max(peak, std::abs(static_cast<int>(step_sound()[k])));
        // The player's bullets back on their targets; the enemy's slots
        // are left to the vantors' and bases' new shots.
        for (int i = 2; i < bullet_slots; i += 2)
            if (bullets[i].active == 0)
                bullets[i] = bullet_entity{1, i, vantors[1 + i % 99].x - 3, vantors[1 + i % 99].y, 0, 0.52f, 0, 0.0f, 0, 1};
    }
    EXPECT_GT(peak, 20000) << "the scene is loud";
    EXPECT_LE(peak, 29204) << "-1 dBFS";
}

// A stand-in for the oscillators: the saw's phase alone, whatever the shape.
void phase_oscillator(sound_wave shape, uint32_t phase, uint32_t step, int32_t* out)
{
    for (int s = 0; s < sound_block; ++s)
        out[s] = shape == wave_none ? 0 : static_cast<int32_t>((phase + static_cast<uint32_t>(s) * step) >> 16) - 32768;
}

TEST_F(SoundTest, ACueAloneIsTheMixersStepsUntilSilenceThroughTheOscillatorsPluggedIn)
{
    const struct {
        sound_cue cue;
        bool placed;
        float x, y;
        int times, every;
    } table[] = {{cue_ship_shot, true, 520, 440, 1, 1},     {cue_base_destroyed, true, 1000, 400, 1, 1},
                 {cue_ship_shot, true, 300, 300, 3, 21},    {cue_thrust, true, 700, 300, 90, 1},
                 {cue_congratulation, false, 0, 0, 1, 1},   {cue_repair, false, 0, 0, 2, 40}};
    constexpr int most = 600;
    for (const auto& t : table)
        for (bool stand_in : {false, true}) {
            SCOPED_TRACE(std::to_string(t.cue) + (stand_in ? " stand-in" : ""));
            oscillator_routine = stand_in ? phase_oscillator : game_oscillator;
            // Something left sounding beforehand is not heard.
            cue_sound(cue_base_shot, 600, 600);
            step_samples before(sound_step_samples);
            mix_step_sound(before.data());
            std::vector<int16_t> alone(static_cast<std::size_t>(most) * sound_step_samples);
            const int steps = render_cue_alone(t.cue, t.placed, t.x, t.y, t.times, t.every, alone.data(), most);
            reset_sound();
            std::vector<int16_t> mixed;
            step_samples out(sound_step_samples);
            for (int k = 0; k < most && (k <= (t.times - 1) * t.every || !silent(out)); ++k) {
                clear_sound_cues();
                if (k % t.every == 0 && k / t.every < t.times) {
                    if (t.placed)
                        cue_sound(t.cue, t.x, t.y);
                    else
                        cue_sound(t.cue);
                }
                mix_step_sound(out.data());
                mixed.insert(mixed.end(), out.begin(), out.end());
            }
            oscillator_routine = game_oscillator;
            ASSERT_EQ(static_cast<std::size_t>(steps) * sound_step_samples, mixed.size());
            EXPECT_TRUE(std::equal(mixed.begin(), mixed.end(), alone.begin()));
            EXPECT_TRUE(silent(step_samples(alone.begin() + (steps - 1) * sound_step_samples,
                                            alone.begin() + steps * sound_step_samples)));
            EXPECT_GT(steps, (t.times - 1) * t.every + 2);
            step_samples after(sound_step_samples);
            mix_step_sound(after.data());
            EXPECT_TRUE(silent(after)) << "the sound is reset after";
        }
    // The stand-in is what the voices play: the ship's shot (no noise in it)
    // differs with it plugged in.
    std::vector<int16_t> game(60 * sound_step_samples), plugged(60 * sound_step_samples);
    render_cue_alone(cue_ship_shot, false, 0, 0, 1, 1, game.data(), 60);
    oscillator_routine = phase_oscillator;
    render_cue_alone(cue_ship_shot, false, 0, 0, 1, 1, plugged.data(), 60);
    oscillator_routine = game_oscillator;
    EXPECT_NE(game, plugged);
}

// The energy of each side of a cue rendered alone at map (x, y), from the
// camera where the test put it.
struct side_energy {
    double left, right;
    double total() const { return left + right; }
};

side_energy heard_at(sound_cue cue, float x, float y)
{
    std::vector<int16_t> out(200 * sound_step_samples);
    const int steps = render_cue_alone(cue, true, x, y, 1, 1, out.data(), 200);
    side_energy e{0, 0};
    for (int f = 0; f < steps * sound_step_frames; ++f) {
        e.left += static_cast<double>(out[2 * f]) * out[2 * f];
        e.right += static_cast<double>(out[2 * f + 1]) * out[2 * f + 1];
    }
    return e;
}

double decibels(double energy, double against) { return 10 * std::log10(energy / against); }

TEST_F(SoundTest, PanKeepsThePowerAcrossTheViewAndTheFallOffHasNoStep)
{
    // The view's cells from (200, 200): columns 200..840, rows 200..680.
    const side_energy centre = heard_at(cue_base_hit, 520, 440);
    ASSERT_GT(centre.total(), 0);
    EXPECT_NEAR(centre.left, centre.right, centre.total() * 1e-3);
    for (int col : {0, 1, 100, 213, 319, 321, 427, 600, 639, 640}) {
        SCOPED_TRACE("column " + std::to_string(col));
        const side_energy e = heard_at(cue_base_hit, static_cast<float>(200 + col), 440);
        EXPECT_NEAR(decibels(e.total(), centre.total()), 0, 0.1);
        const double near = col < 320 ? e.left : e.right, far = col < 320 ? e.right : e.left;
        EXPECT_GT(near, far);
        EXPECT_GT(decibels(far, near), -6.0) << "the far side is never lost";
    }
    // Moving away from the view's right edge, its bottom edge and a corner,
    // 20 cells a step (a fast source): no step of 1 dB; -60 dB by 1,600
    // cells off, and nothing from there on.
    const struct {
        const char* name;
        int dx, dy;
    } ways[] = {{"right", 1, 0}, {"down", 0, -1}, {"corner", 1, 1}};
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        const float x0 = w.dx > 0 ? 840 : 520, y0 = w.dy > 0 ? 680 : w.dy < 0 ? 200 : 440;
        double last = centre.total();
        for (int off = 0; off < 1600; off += 20) {
            const side_energy e = heard_at(cue_base_hit, x0 + static_cast<float>(w.dx * off),
                                           y0 + static_cast<float>(w.dy * off));
            ASSERT_GT(e.total(), 0) << off << " cells off";
            EXPECT_LE(std::abs(decibels(e.total(), last)), 1.0) << off << " cells off";
            last = e.total();
        }
        EXPECT_LT(decibels(last, centre.total()), -59.0);
        EXPECT_EQ(heard_at(cue_base_hit, x0 + static_cast<float>(w.dx * 1600), y0 + static_cast<float>(w.dy * 1600))
                      .total(),
                  0);
    }
    // The ship's own cues are heard in full wherever they come from.
    EXPECT_NEAR(decibels(heard_at(cue_ship_hit, 2000, 3000).total(), heard_at(cue_ship_hit, 520, 440).total()), 0,
                0.1);
}

// The oscillators' calls as a stand-in records them (shape and step), and
// a wave that is the same whatever its pitch: a steady level for the shapes
// in loud_shapes, nothing for the others.
std::vector<std::pair<sound_wave, uint32_t>> oscillator_calls;
bool loud_shapes[4] = {false, true, true, true};

void steady_oscillator(sound_wave shape, uint32_t, uint32_t step, int32_t* out)
{
    oscillator_calls.emplace_back(shape, step);
    for (int s = 0; s < sound_block; ++s)
        out[s] = loud_shapes[shape] ? sound_wave_peak / 2 : 0;
}

TEST_F(SoundTest, RepeatedShotsVaryInPitchAndLevelFromTheSoundsOwnGenerator)
{
    // Twelve ship's shots 21 steps apart, each alone: through the steady
    // stand-in each one's level is its energy; its pitch is the first step
    // of its first oscillator (both are squares, a block's two calls).
    oscillator_calls.clear();
    oscillator_routine = steady_oscillator;
    constexpr int shots = 12, apart = 21;
    const uint32_t random_before = random_state;
    std::vector<int16_t> out((shots + 1) * apart * sound_step_samples);
    render_cue_alone(cue_ship_shot, false, 0, 0, shots, apart, out.data(), (shots + 1) * apart);
    oscillator_routine = game_oscillator;
    EXPECT_EQ(random_state, random_before) << "the game's own generator is left alone";
    std::vector<uint32_t> pitch;
    for (std::size_t k = 0; k < oscillator_calls.size(); k += 2)
        if (k == 0 || oscillator_calls[k].second > oscillator_calls[k - 2].second)
            pitch.push_back(oscillator_calls[k].second);
    ASSERT_EQ(pitch.size(), static_cast<std::size_t>(shots));
    std::vector<double> level;
    for (int n = 0; n < shots; ++n) {
        double e = 0;
        for (int k = n * apart * sound_step_samples; k < (n + 1) * apart * sound_step_samples; ++k)
            e += static_cast<double>(out[k]) * out[k];
        level.push_back(10 * std::log10(e));
    }
    const double own = 1500.0 / sound_rate * 4294967296.0;
    double widest = 0;
    for (int n = 0; n < shots; ++n) {
        SCOPED_TRACE("shot " + std::to_string(n + 1));
        EXPECT_NEAR(pitch[n] / own, 1.0, 0.02) << "within 2 % of the shot's own pitch";
        if (n == 0)
            continue;
        const double moved = std::abs(static_cast<double>(pitch[n]) / pitch[n - 1] - 1);
        EXPECT_GE(moved, 0.01);
        EXPECT_LE(moved, 0.04);
        EXPECT_LE(std::abs(level[n] - level[n - 1]), 1.5);
        widest = std::max(widest, std::abs(level[n] - level[n - 1]));
    }
    EXPECT_GT(widest, 0.1) << "the level varies too";
    // The same again from a reset: the variation is the sound's own and starts over.
    std::vector<int16_t> again(out.size());
    render_cue_alone(cue_ship_shot, false, 0, 0, shots, apart, again.data(), (shots + 1) * apart);
    std::vector<int16_t> first(out.size());
    render_cue_alone(cue_ship_shot, false, 0, 0, shots, apart, first.data(), (shots + 1) * apart);
    EXPECT_EQ(again, first);
}

TEST_F(SoundTest, AVoiceGivenWayFadesOutOverABlock)
{
    // Twelve repair chimes hold every voice (started in steps chosen so that
    // none begins a note in the test's step); then a ship's shot takes the
    // quietest. Through the stand-in the chimes' triangles are a steady level
    // and the shot's squares are silent, so the run with the shot less the
    // run without it is the taken voice alone: it must fall to nothing over
    // the step's first block, not at once.
    loud_shapes[wave_square] = false;
    oscillator_routine = steady_oscillator;
    constexpr int taken_at = 14;
    const std::vector<int> chimes = {0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
    std::vector<step_samples> runs[2];
    for (int with_shot = 0; with_shot < 2; ++with_shot) {
        reset_sound();
        for (int step = 0; step <= taken_at + 1; ++step) {
            clear_sound_cues();
            if (std::find(chimes.begin(), chimes.end(), step) != chimes.end())
                cue_sound(cue_repair);
            if (with_shot && step == taken_at)
                cue_sound(cue_ship_shot);
            step_samples out(sound_step_samples);
            mix_step_sound(out.data());
            runs[with_shot].push_back(out);
        }
    }
    oscillator_routine = game_oscillator;
    loud_shapes[wave_square] = true;
    for (int step = 0; step < taken_at; ++step)
        ASSERT_EQ(runs[0][step], runs[1][step]) << "step " << step;
    // The taken voice in the left channel, from the step's start.
    std::vector<int> voice;
    for (int f = 0; f < sound_step_frames; ++f)
        voice.push_back(runs[0][taken_at][2 * f] - runs[1][taken_at][2 * f]);
    const int whole = std::abs(voice[40]);
    ASSERT_GT(whole, 100) << "the voice taken was heard";
    int jump = std::abs(voice[0]);
    for (int f = 1; f <= sound_block; ++f)
        jump = std::max(jump, std::abs(voice[f] - voice[f - 1]));
    EXPECT_LE(jump, whole / 8) << "the largest change of the voice taken, over the first block";
}

TEST(SoundVolume, ScalesByTheSquareOfTheVolumeRoundedToTheNearest)
{
    // Each sample and its opposite: at --volume 10 (a hundredth) a sample
    // of 50 is half a step and rounds away from nothing, 49 is less.
    const int16_t in[] = {32767, 1000, 50, 49, 150, 1};
    const struct {
        int volume;
        int16_t out[6];
    } table[] = {{100, {32767, 1000, 50, 49, 150, 1}}, {50, {8192, 250, 13, 12, 38, 0}},
                 {10, {328, 10, 1, 0, 2, 0}},           {0, {0, 0, 0, 0, 0, 0}},
                 {-5, {0, 0, 0, 0, 0, 0}},              {150, {32767, 1000, 50, 49, 150, 1}}};
    for (const auto& t : table) {
        int16_t signed_in[12], out[12];
        for (int k = 0; k < 6; ++k) {
            signed_in[2 * k] = in[k];
            signed_in[2 * k + 1] = static_cast<int16_t>(-in[k]);
        }
        scale_sound(signed_in, out, 12, t.volume);
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(out[2 * k], t.out[k]) << "volume " << t.volume << ", " << in[k];
            EXPECT_EQ(out[2 * k + 1], -t.out[k]) << "volume " << t.volume << ", " << -in[k];
        }
    }
}

} // namespace
