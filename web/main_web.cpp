// The game in the page: start-up once the first map (the default map, or the
// level the page's address chose, made by the page's generator worker) is in
// the page's file system, then the main loop on the browser's animation
// frames, and the requests of the page (a replay, a benchmark, a map or a
// level to play) served between two animation frames, never inside a frame
// step. Each game starts and its recording finishes as in the other games
// (common/game_run.h); the tick is theirs too (common/player_tick.h).
#include "common/actions.h"
#include "common/best_times.h"
#include "common/game_run.h"
#include "common/host.h"
#include "common/input.h"
#include "common/key_names.h"
#include "common/key_script.h"
#include "common/player_tick.h"
#include "common/record.h"
#include "common/settings.h"
#include "common/tables_image.h"
#include "common/watch.h"
#include "game/keys.h"
#include "game/load_map.h"
#include "game/sound.h"
#include "game/start.h"
#include "game/state.h"
#include "game/tick.h"
#include "levels/levels.h"
#include "math/trig.h"
#include "platform/pace.h"
#include "raster/frame.h"
#include "web/page.h"
#include "world/map.h"

#include <cstdint>
#include <cstdio>
#include <emscripten.h>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// The page's side of the loop (web/page.js).
EM_ASYNC_JS(double, page_animation_frame, (), { return await vantorPage.animationFrame(); });
EM_ASYNC_JS(int, page_first_map, (), { return await vantorPage.firstMapInFiles(); });
EM_ASYNC_JS(int, page_wait_after_end, (), { return await vantorPage.waitAfterEnd(); });
EM_JS(int, page_request, (), { return vantorPage.takeRequest(); });
EM_JS(double, page_request_count, (), { return vantorPage.request.count; });
EM_JS(int, page_request_has_map, (), { return vantorPage.request.hasMap ? 1 : 0; });
EM_JS(int, page_request_level, (), { return vantorPage.request.level || 0; });
EM_JS(int, page_level_in_files, (int n), { return vantorPage.levelInFiles(n) ? 1 : 0; });
// The digest of level n as the page made it (web/page.js levelInFiles) into
// buffer, cut at size - 1 bytes; "" when the page holds none.
EM_JS(void, page_held_level_digest, (int n, char* buffer, int size),
      { stringToUTF8(vantorPage.heldLevelDigest(n), buffer, size); });
EM_JS(void, page_playing_level, (int n, const char* name, const char* par),
      { vantorPage.playingLevel(n, UTF8ToString(name), UTF8ToString(par)); });
EM_JS(int, page_hidden, (), { return document.visibilityState === 'hidden' ? 1 : 0; });
EM_JS(void, page_before_tick, (), { vantorPage.beforeTick(); });
EM_JS(void, page_after_tick, (int stepped), { vantorPage.afterTick(stepped); });
EM_JS(void, page_map_file_bytes, (double bytes), { vantorPage.mapFileBytes(bytes); });
EM_JS(void, page_game_key, (const char* name, int vk), { vantorPage.gameKey(UTF8ToString(name), vk); });
EM_JS(void, page_key_name, (const char* name, int vk), { vantorPage.keyName(UTF8ToString(name), vk); });
EM_JS(void, page_toggle_mute, (), { vantorSound.toggleMute(); });
// The best times between the page's file system and its storage (web/storage.js):
// the stored ones into the file before each game's start, the file's to the
// storage at a win.
EM_JS(void, page_restore_best_times, (const char* path), { vantorPage.restoreBestTimes(UTF8ToString(path)); });
EM_JS(void, page_keep_best_times, (const char* path), { vantorPage.keepBestTimes(UTF8ToString(path)); });
EM_JS(void, page_key_problems, (const char* text), { vantorPage.keyProblems(UTF8ToString(text)); });
// The stored keys file (web/keys.js): its size in bytes, and its text into
// buffer, cut at size - 1 bytes.
EM_JS(double, page_stored_keys_bytes, (), { return lengthBytesUTF8(pageKeys.stored()); });
EM_JS(void, page_stored_keys, (char* buffer, int size), { stringToUTF8(pageKeys.stored(), buffer, size); });
EM_JS(void, page_game_ended, (), { vantorPage.gameEnded(); });
EM_JS(void, page_failed, (const char* text), { vantorPage.failed(UTF8ToString(text)); });
EM_JS(void, page_replay_done, (const unsigned char* frame, const unsigned char* tables, int size,
                               const int16_t* sound, double samples), {
    vantorPage.replayDone(HEAPU8.slice(frame, frame + 921600), HEAPU8.slice(tables, tables + size),
                          sound ? HEAP16.slice(sound >> 1, (sound >> 1) + samples) : null);
});
EM_JS(void, page_step_sound, (const int16_t* samples), { vantorPage.stepSound(samples); });
EM_JS(void, page_replay_failed, (const char* text), { vantorPage.replayFailed(UTF8ToString(text)); });
EM_ASYNC_JS(int, page_replay_pause, (double step), { return await vantorPage.replayPause(step); });
EM_JS(void, page_replay_abandoned, (), { vantorPage.replayAbandoned(); });
EM_JS(void, page_bench_done, (double ms), { vantorPage.benchDone(ms); });

double (*page_step_timing)(int rounds) = nullptr;

namespace {

// Kinds of page request (web/page.js takeRequest).
enum {
    no_request = 0,
    replay_request = 1,
    bench_request = 2,
    play_loaded_map = 3,
    play_default_map = 4,
    play_level = 5
};

constexpr const char* loaded_map_path = "/loaded.map";
constexpr const char* replay_map_path = "/replay.map";
constexpr const char* replay_keys_path = "/replay.keys";
constexpr const char* recording_path = "recording.keys"; // in the page's file system's root
constexpr const char* best_times_path = "/best-times";    // kept in the page's storage
constexpr const char* watch_keys_path = "/watch.keys";    // a recording to watch, put there by the page


// A replay runs its steps in slices of about this long, the page answering
// between two: a long replay never holds the page's thread for long.
constexpr double replay_slice_ms = 15;

// The longest replay whose sound the page is given (10 minutes, 115 MB).
constexpr long long replay_sound_steps = 36000;

run_snapshot program_start; // every global as the program started
bool playing_loaded_map = false;
int playing_level = 0;  // the level the real-time game plays, 0 for a map file
int level_in_place = 0; // the level chosen, its map in map_data: 0 for none

// The 60 Hz grid counts in 1/60,000,000 s, so that one tick is a whole number.
constexpr std::uint64_t counter_hz = 60000000;

std::uint64_t counter_at(double ms) { return static_cast<std::uint64_t>(ms * (counter_hz / 1000)); }

// The buffers afresh and every global as at program start: the state a new
// process of the desktop game or of vantor-replay begins from. False (and
// the reason on the page) when memory runs out.
bool fresh_program()
{
    free_run_buffers();
    if (const char* failed = allocate_run_buffers()) {
        page_failed(allocation_message(failed).c_str());
        return false;
    }
    restore_run(program_start);
    reset_sound();
    leave_level();
    level_in_place = 0;
    return true;
}

// Level n chosen, as vantor --level N chooses it, from its map file the
// page's generator made (the same bytes as make_level_map's): read into
// map_data and the tables, kept, its digest taken, its fresh start made.
// False with the reason.
bool take_level(int n, std::string& error)
{
    if (!page_level_in_files(n)) {
        error = "level " + std::to_string(n) + "'s map is not in the page's files";
        return false;
    }
    // Where the page puts it (web/page.js levelPath).
    const std::string path = "/level-" + std::to_string(n) + ".map";
    const map_read read = read_map(path.c_str(), map_data);
    if (read.bytes_read != map_file_bytes) {
        error = "level " + std::to_string(n) + "'s map in the page's files is not whole (" +
                digits_grouped(static_cast<long long>(read.bytes_read)) + " bytes read)";
        return false;
    }
    build_trig_tables(); // as start_run builds them
    if (!choose_made_level(n, error))
        return false;
    level_in_place = n;
    return true;
}

void play_map_file() { set_map_file(playing_loaded_map ? loaded_map_path : nullptr); }

// Whether the key script at path, whose first line is first, may be
// replayed on the level chosen (0 for a map's game), as vantor-replay
// decides: one that names no level, or names this level with its digest
// now. False with the line why not, in vantor-replay's words.
bool script_of_level(const std::string& first, const char* path, std::string& error)
{
    std::string named;
    const int level = recording_level(first, named), chosen = chosen_level();
    if (level == 0 || (level == chosen && named == level_digest()))
        return true;
    const std::string script = std::string("the key script ") + path + " is ";
    if (!find_level(level))
        error = script + "a recording of level " + std::to_string(level) + ": " + no_such_level(level);
    else if (level == chosen)
        error = script + changed_level(level, named, level_digest());
    else if (chosen)
        error = script + "a recording of level " + std::to_string(level) + ", not of level " + std::to_string(chosen);
    else
        error = script + "a recording of level " + std::to_string(level) + "; replay it with --level " +
                std::to_string(level);
    return false;
}

// vantor-replay in the page: start-up (or, with the request's level, that
// level chosen as vantor-replay --level N chooses it) and the script's steps
// from a fresh program, the waits not waited, in slices with the page's turn
// between two (where it may abandon the replay); the last frame and the
// tables to the page.
void run_replay()
{
    static key_script keys;
    keys = key_script{};
    key_script_ends ends;
    std::string error;
    const long long frames = static_cast<long long>(page_request_count());
    const int level = page_request_level();
    if (!read_key_script(replay_keys_path, keys, error, &ends)) {
        page_replay_failed(error.c_str());
        return;
    }
    if (!fresh_program())
        return; // the page shows why and turns the request down
    if ((level && !take_level(level, error)) || !script_of_level(ends.first, replay_keys_path, error)) {
        page_replay_failed(error.c_str());
        keys = key_script{};
        play_map_file();
        return;
    }
    set_map_file(page_request_has_map() ? replay_map_path : nullptr);
    web_use_script_keys(true);
    if (!level)
        start_run();
    static std::vector<int16_t> sound;
    const bool with_sound = frames <= replay_sound_steps;
    sound.clear();
    sound.shrink_to_fit();
    if (with_sound)
        sound.reserve(static_cast<std::size_t>(frames) * sound_step_samples);
    long long step = 0;
    bool ended = false, abandoned = false;
    double slice_end = emscripten_get_now() + replay_slice_ms;
    while (step < frames && !ended && !abandoned) {
        ended = scripted_tick(keys, ++step).quit;
        if (with_sound)
            sound.insert(sound.end(), step_sound(), step_sound() + sound_step_samples);
        if (step < frames && !ended && emscripten_get_now() >= slice_end) {
            abandoned = !page_replay_pause(static_cast<double>(step));
            slice_end = emscripten_get_now() + replay_slice_ms;
        }
    }
    web_use_script_keys(false);
    if (abandoned) {
        page_replay_abandoned();
    } else if (step < frames) {
        error = "the run ended (Esc) at step " + std::to_string(step) + " before step " + std::to_string(frames);
        page_replay_failed(error.c_str());
    } else {
        const std::vector<unsigned char> tables = tables_image();
        page_replay_done(frame_buffer, tables.data(), static_cast<int>(tables.size()),
                         with_sound ? sound.data() : nullptr, static_cast<double>(sound.size()));
    }
    sound.clear();
    sound.shrink_to_fit();
    keys = key_script{}; // its memory back for the game
    play_map_file();
}

// The benchmark's frame steps of the typical scene, on the default map, in
// the measuring build; -1 in the game players download.
void run_bench()
{
    if (!page_step_timing) {
        page_bench_done(-1);
        return;
    }
    set_map_file(nullptr);
    level_in_place = 0; // the benchmark's map takes the level's place in the grid
    web_use_script_keys(true);
    page_bench_done(page_step_timing(static_cast<int>(page_request_count())));
    web_use_script_keys(false);
    play_map_file();
}

// Serves what the page asked for. True when the real-time game must start
// anew, as what was asked changed the run's state.
bool serve_requests()
{
    bool new_game = false;
    for (int kind; frame_buffer && (kind = page_request()) != no_request;) {
        if (kind == replay_request)
            run_replay();
        else if (kind == bench_request)
            run_bench();
        else if (kind == play_loaded_map || kind == play_default_map) {
            playing_loaded_map = kind == play_loaded_map;
            playing_level = 0;
            play_map_file();
        } else if (kind == play_level) {
            playing_level = page_request_level();
        }
        new_game = true;
    }
    return new_game;
}

// The real-time game's start on the level being played, its recording
// begun: a fresh start of the level whose map is in place, else the level
// chosen from its map in the page's files. False when it cannot be had (the
// page shows why).
bool begin_recorded_level()
{
    std::string error;
    if (!record_open(recording_path, "", best_times_path, error, playing_level))
        std::fprintf(stderr, "vantor: the game is not recorded: %s\n", error.c_str());
    page_restore_best_times(best_times_path); // another tab's may be newer
    best_times_open(best_times_path, "");
    if (level_in_place == playing_level) {
        start_level();
    } else if (!take_level(playing_level, error)) {
        record_abandon();
        page_failed(("Level " + std::to_string(playing_level) + " cannot be played: " + error).c_str());
        return false;
    }
    best_times_key(level_digest());
    record_level_head(level_digest());
    const long long par = level_par(playing_level);
    page_playing_level(playing_level, find_level(playing_level)->name, par < 0 ? "" : shown_time(par).c_str());
    return true;
}

// The real-time game's start on the map being played, its recording begun.
void begin_recorded_map()
{
    std::string error;
    page_playing_level(0, "", "");
    play_map_file();
    if (!record_open(recording_path, playing_loaded_map ? "loaded.map" : "map/0.map", best_times_path, error))
        std::fprintf(stderr, "vantor: the game is not recorded: %s\n", error.c_str());
    page_restore_best_times(best_times_path); // another tab's may be newer
    begin_run(best_times_path, playing_loaded_map ? loaded_map_path : "map/0.map");
}

// The real-time game's start on the level or the map being played. False
// when the level cannot be had (the page shows why).
bool begin_recorded_game()
{
    if (playing_level)
        return begin_recorded_level();
    begin_recorded_map();
    return true;
}

// The real-time game from a fresh program, as a new process of the desktop
// game starts, the recording of the game before it finished. False when
// memory ran out.
bool start_afresh()
{
    finish_recording();
    // A level whose map is in place starts afresh by itself, as a program does.
    const bool level_in_place_now = playing_level && level_in_place == playing_level;
    if (!level_in_place_now && !fresh_program())
        return false;
    return begin_recorded_game();
}

// The real-time game until Esc: on every animation frame the ticks that have
// come due since the last one (at most 4), a step on each while the page is
// visible, then the last picture shown. False when memory ran out.
bool play_until_esc()
{
    const std::uint64_t tick = counter_hz / step_hz;
    std::uint64_t next_due = counter_at(emscripten_get_now());
    for (;;) {
        const std::uint64_t now = counter_at(page_animation_frame());
        if (serve_requests() && !start_afresh())
            return false;
        for (std::uint64_t due = take_due_ticks(now, tick, next_due); due > 0; --due) {
            page_before_tick();
            const tick_result result = player_tick(!page_hidden());
            while (take_mute_press())
                page_toggle_mute();
            page_after_tick(result.stepped);
            forget_taps(); // a tap counts for the tick after it, or for none
            if (result.stepped)
                page_step_sound(step_sound());
            static bool was_won = false;
            if (game_won() != was_won && (was_won = game_won()))
                page_keep_best_times(best_times_path); // a best time, if it was one, to the storage
            if (result.quit) {
                present_tick();
                return true;
            }
        }
        present_tick();
    }
}

} // namespace

// What the session's pieces the page shares (common/game_run.h) say goes to
// the console, as the desktop game's goes to its standard error.
void host_complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// The key script of the game being played so far, or of the last one when
// none is: for the page's vantor.recording().
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_recording()
{
    static std::string text;
    text = record_so_far();
    return text.c_str();
}

// A recording to watch, as vantor --play reads one: the key script the page
// put in /watch.keys, its keys pressed step by step for the page's watched
// run (web/share.js) once the page starts it.
static key_script watched;
static std::string watch_fault, watch_digest;
static int watch_level = 0;

// The steps of the recording in /watch.keys (common/watch.h recording_steps),
// or -1 when it cannot be replayed (a recording of a level that does not
// exist among them), the reason in vantor-replay's words then from
// page_watch_fault. The level it names (0 for none) and its digest from
// page_watch_level and page_watch_digest. With take, its keys are the
// watched run's from now on.
extern "C" EMSCRIPTEN_KEEPALIVE double page_watch_read(int take)
{
    key_script keys;
    key_script_ends ends;
    watch_fault.clear();
    watch_digest.clear();
    watch_level = 0;
    if (!read_key_script(watch_keys_path, keys, watch_fault, &ends))
        return -1;
    watch_level = recording_level(ends.first, watch_digest);
    if (watch_level && !find_level(watch_level)) {
        watch_fault = no_such_level(watch_level);
        return -1;
    }
    const long long steps = recording_steps(ends.last, keys);
    if (take)
        watched = std::move(keys);
    return static_cast<double>(steps);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* page_watch_fault() { return watch_fault.c_str(); }

extern "C" EMSCRIPTEN_KEEPALIVE int page_watch_level() { return watch_level; }
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_watch_digest() { return watch_digest.c_str(); }

// Why the recording page_watch_read read last cannot be watched when its
// level's digest, as the page made the level, is not the one it names.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_watch_digest_fault()
{
    static char now[17];
    page_held_level_digest(watch_level, now, sizeof now);
    static std::string fault;
    fault = changed_level(watch_level, watch_digest, now);
    return fault.c_str();
}

// Level n's par, the steps of its proven run (the page fetches the run
// itself, runs/NN.keys, when it is watched); -1 when the tree held none.
extern "C" EMSCRIPTEN_KEEPALIVE double page_level_par(int n)
{
    return static_cast<double>(level_par(n));
}

// Before a tick: the watched recording's keys of step answer for the game's
// (steps in increasing order, as the game takes them), or, step 0, the
// player's (past its last step, or none watched).
extern "C" EMSCRIPTEN_KEEPALIVE void page_watch_step(double step)
{
    if (step > 0)
        press_keys_for_step(watched, static_cast<long long>(step));
    take_keys_from(step > 0 ? key_source::watched_in_page : key_source::player);
}

// The watched run is over: its keys' memory back for the game, the player's
// keys answering.
extern "C" EMSCRIPTEN_KEEPALIVE void page_watch_close()
{
    watched = key_script{};
    take_keys_from(key_source::player);
}

// Why a keys file of bytes bytes is refused whole, in the desktop game's
// words (common/settings.cpp), or "" when its size is taken.
static std::string keys_refusal(double bytes)
{
    return key_settings_refusal("keys", static_cast<unsigned long long>(bytes));
}

// For the settings panel: why a keys text of bytes bytes is refused before
// it is kept, or "".
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_keys_refused(double bytes)
{
    static std::string refusal;
    refusal = keys_refusal(bytes);
    return refusal.c_str();
}

// The stored keys file applied (common/settings.h), its problems shown in the
// panel; the keys held let go, as the keys' actions change.
extern "C" EMSCRIPTEN_KEEPALIVE void page_apply_keys()
{
    static char text[key_settings_limit + 1];
    std::vector<std::string> problems;
    // Refused whole past the limit, as the desktop game refuses its keys file.
    const std::string refused = keys_refusal(page_stored_keys_bytes());
    if (refused.empty())
        page_stored_keys(text, sizeof text);
    else
        problems.push_back(refused);
    apply_key_settings(refused.empty() ? text : "", "keys", problems);
    std::string shown;
    for (const std::string& problem : problems)
        shown += problem + "\n";
    page_key_problems(shown.c_str());
    post_release_keys();
}

// The page's Controls button on or off: it holds the controls' action at a
// place of its own, which the keyboard's going leaves be.
extern "C" EMSCRIPTEN_KEEPALIVE void page_show_controls(int on)
{
    post_action(act_controls, key_places, on != 0, false);
}

int main()
{
    // The page's file system starts with a umask under which a new file (the
    // recording's) cannot even be read back: the usual one instead.
    umask(022);
    page_map_file_bytes(static_cast<double>(map_file_bytes));
    for (const game_key& k : game_keys)
        page_game_key(k.name, k.vk);
    for (int k = 0; k < key_name_count; ++k)
        page_key_name(key_names[k].name, key_names[k].vk);
    page_apply_keys();
    save_run(program_start);
    // The map first: its making (a worker's memory) is over before the
    // game's buffers are had, so the page never holds both at once.
    const int first = page_first_map();
    if (first < 0 || !fresh_program())
        return 1;
    playing_level = first;
    if (!begin_recorded_game())
        return 1;
    for (;;) {
        if (!play_until_esc())
            return 1;
        pause_on = false; // the next game starts unpaused
        finish_recording();
        // No key of the ended game reaches the next one.
        post_release_keys();
        forget_taps();
        page_game_ended();
        // The player starts again, or the page asks for something, served
        // first; either way a new game starts, recorded. (A request the page
        // took back before it was served leaves none.)
        const int again = page_wait_after_end();
        forget_taps(); // keys pressed while the game was over
        if (!again)
            serve_requests();
        if (!start_afresh())
            return 1;
    }
}
