// vantor-replay: runs the game's start-up and N frame steps on the null
// platform, with the keys of a script, writing a trace, frames and table
// images on request. Nothing waits: the waits asked for are only recorded.
// With --level N the run is level N's, its map made in memory.
#include "common/arguments.h"
#include "common/key_script.h"
#include "game/load_map.h"
#include "game/start.h"
#include "game/tick.h"
#include "levels/levels.h"
#include "math/trig.h"
#include "system/output_file.h"
#include "system/system.h"
#include "tools/common/png_file.h"
#include "tools/replay/outputs.h"
#include "version.h"
#include "world/map.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Replays the game without a screen and writes what was asked for along the way. parse_args turns
// the command line into replay_options, and run checks the inputs and output names before it opens
// the trace and WAV files, allocates the buffers and starts a level or a map. Its loop then ticks
// one step at a time and writes that step's trace line, sound and images. A status other than 0
// stops the loop, and the trace and WAV files are then abandoned instead of finished.
const char usage[] =
    "usage: vantor-replay [--map FILE | --level N] [--frames N] [--keys FILE] [--trace FILE]\n"
    "                     [--frame N:FILE.png]... [--frame N:FILE.rgb]... [--tables N:FILE]... [--wav FILE]\n"
    "  --level N runs level N of levels mode, its map made in memory (vantor-map levels lists them)\n"
    "  --frame N:FILE.rgb writes the raw frame after step N: 640 x 480 RGB bytes, bottom row first\n"
    "  --wav FILE writes the sound of the steps run: 48,000 Hz stereo 16-bit, 800 frames a step\n"
    "  FILE - is standard output (--frame N:- a PNG), for one output at most (not for --wav)\n";

// What an output after a step holds.
enum class step_output_kind { frame_png, frame_raw, tables };

// One --frame or --tables request. done is set once it is written, which lets run find the
// requests that an early Esc left over.
struct step_output {
    long long step;
    std::string path;
    step_output_kind kind;
    bool done;
};

// Whether path ends in suffix.
bool ends_with(const std::string& path, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    // The length is compared first, because size() - n would wrap round for a path shorter than
    // the suffix.
    return path.size() >= n && path.compare(path.size() - n, n, suffix) == 0;
}

// The pointers refer to argv's own strings and are not owned; null means the option was not given.
// The default of 600 steps is ten seconds of sound, at 800 sample frames a step and 48,000 a
// second.
struct replay_options {
    const char* map = nullptr;
    int level = 0; // 0: no level, the map's game
    long long frames = 600;
    const char* keys = nullptr;
    const char* trace = nullptr;
    const char* wav = nullptr;
    std::vector<step_output> outputs;
};

// Returns the exit code so that a caller can report and leave in one statement. Failures that
// should exit with 1 print their own message instead.
int fail(const std::string& message)
{
    std::fprintf(stderr, "vantor-replay: %s\n", message.c_str());
    return 2;
}

// "N:FILE" into an output record: tables, or a frame, raw for a FILE ending
// in .rgb and a PNG otherwise.
bool parse_step_output(const std::string& text, bool frame, step_output& out)
{
    // The first colon splits the text, so the file name may hold more of them: 5:a:b.rgb is step 5
    // and the path a:b.rgb. An empty file name is refused.
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    out.done = false;
    out.path = text.substr(colon + 1);
    // The suffix matters only for frames; --tables 5:x.rgb still writes tables.
    out.kind = !frame ? step_output_kind::tables
               : ends_with(out.path, ".rgb") ? step_output_kind::frame_raw
                                             : step_output_kind::frame_png;
    unsigned long long step = 0;
    if (!parse_whole(text.substr(0, colon), 0, key_last_step, step))
        return false;
    out.step = static_cast<long long>(step);
    return true;
}

// Fills opts from the command line; on a bad argument returns false with the
// problem in error.
bool parse_args(int argc, char** argv, replay_options& opts, std::string& error)
{
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        // A new option needs both an entry here and a branch below. Without the entry it is
        // refused as unknown, and without the branch it falls into the last else and is read as
        // N:FILE.
        bool takes_value = arg == "--map" || arg == "--level" || arg == "--frames" || arg == "--keys" || arg == "--trace" ||
                           arg == "--frame" || arg == "--tables" || arg == "--wav";
        if (!takes_value) {
            error = "unknown argument '" + arg + "'";
            return false;
        }
        if (k + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        // The next argument is taken whatever it looks like, even if it starts with dashes. A
        // repeated option replaces its earlier value, except --frame and --tables, which add up.
        const char* value = argv[++k];
        if (arg == "--map") {
            opts.map = value;
        } else if (arg == "--level") {
            unsigned long long level = 0;
            // The range is bounded first so that the number fits the int that find_level takes;
            // whether such a level exists is a separate question with its own message.
            if (!parse_whole(value, 1, 1000000, level)) {
                error = std::string("--level: a level's number from 1 to ") + std::to_string(level_count) + ", not '" +
                        value + "'";
                return false;
            }
            if (!find_level(static_cast<int>(level))) {
                error = "--level: " + no_such_level(static_cast<long long>(level));
                return false;
            }
            opts.level = static_cast<int>(level);
        } else if (arg == "--frames") {
            unsigned long long frames = 0;
            if (!parse_whole(value, 0, key_last_step, frames)) {
                error = std::string("--frames: a whole number of steps from 0 to 2147483647 (what the frame "
                                    "counter counts), not '") + value + "'";
                return false;
            }
            opts.frames = static_cast<long long>(frames);
        } else if (arg == "--keys") {
            opts.keys = value;
        } else if (arg == "--trace") {
            opts.trace = value;
        } else if (arg == "--wav") {
            if (std::strcmp(value, "-") == 0) {
                error = "--wav: a file name; the WAV file is completed at the end, so not standard output";
                return false;
            }
            opts.wav = value;
        } else {
            step_output out;
            if (!parse_step_output(value, arg == "--frame", out)) {
                error = arg + ": expected N:FILE with N from 0 to 2147483647, got '" + value + "'";
                return false;
            }
            // Refused here, so that a long run does not fail only when it reaches the step of the
            // picture.
            if (out.kind == step_output_kind::frame_png && !png_supported()) {
                error = "--frame: this build writes no PNG files; N:FILE.rgb writes the raw frame, not '" +
                        std::string(value) + "'";
                return false;
            }
            opts.outputs.push_back(out);
        }
    }
    if (opts.map && opts.level) {
        error = "--level makes its map in memory: it takes no --map";
        return false;
    }
    // Checked after all arguments are read, because --frames may follow the --frame or --tables it
    // limits. Step 0 is allowed and means the state before the first tick.
    for (const step_output& out : opts.outputs)
        if (out.step > opts.frames) {
            error = "step " + std::to_string(out.step) + " for " + out.path + " is past the last step (" +
                    std::to_string(opts.frames) + ")";
            return false;
        }
    // A step takes 800 frames of 4 bytes, or 3,200 bytes. The limit of 1,342,177 steps makes
    // 4,294,966,400 bytes, and one step more would no longer fit in 32 bits.
    if (opts.wav && opts.frames > wav_step_limit) {
        error = "--wav: a WAV file holds at most " + std::to_string(wav_step_limit) + " steps, not " +
                std::to_string(opts.frames);
        return false;
    }
    // One output at most on standard output, or they would be mixed there.
    std::string on_stdout;
    // on_stdout keeps the option that claimed standard output first, so that the message for a
    // second one can name both.
    if (opts.trace && std::strcmp(opts.trace, "-") == 0)
        on_stdout = "--trace -";
    for (const step_output& out : opts.outputs) {
        if (out.path != "-")
            continue;
        const std::string named = std::string(out.kind == step_output_kind::tables ? "--tables " : "--frame ") +
                                  std::to_string(out.step) + ":-";
        if (!on_stdout.empty()) {
            error = named + ": standard output already takes " + on_stdout;
            return false;
        }
        on_stdout = named;
    }
    return true;
}

// Writes every output asked for after step; false with error on failure.
bool write_outputs(std::vector<step_output>& outputs, long long step, std::string& error)
{
    // Several outputs may share a step and are written in command line order. The first failure
    // leaves the rest unwritten and its own done flag false.
    for (step_output& out : outputs)
        if (out.step == step) {
            const bool written = out.kind == step_output_kind::frame_png   ? write_frame_png(out.path, error)
                                 : out.kind == step_output_kind::frame_raw ? write_frame_raw(out.path, error)
                                                                           : write_tables(out.path, error);
            if (!written)
                return false;
            out.done = true;
        }
    return true;
}

// The named map, when it cannot be opened for reading, as a one-line reason.
std::string unreadable_map(const char* path)
{
    // An empty result means the map can be read. The file is really opened, so the reason given is
    // the system's own.
    int error = 0;
    const int fd = open_for_reading(path, open_kinds::files, error);
    if (fd >= 0) {
        open_file_status status;
        // A folder may open without an error, so it is looked for separately. If the status cannot
        // be had, the path passes as readable.
        const bool folder = status_of_open_file(fd, status, error) && status.folder;
        close_file(fd);
        return folder ? std::string("cannot read map ") + path + ": is a folder" : "";
    }
    return std::string("cannot read map ") + path + ": " +
           (error == not_a_regular_file ? "not a regular file" : std::strerror(error));
}

// Runs the replay; its exit code.
int run(int argc, char** argv)
{
    // Help and version are recognised only as the sole argument; beside others they reach
    // parse_args, which refuses them as unknown.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vantor-replay " VANTOR_VERSION);
        return 0;
    }
    const std::string inexact = inexact_argument(argc, argv);
    if (!inexact.empty())
        return bad_argument("vantor-replay", inexact);
    replay_options opts;
    std::string error;
    if (!parse_args(argc, argv, opts, error))
        return bad_argument("vantor-replay", error);
    // A file named on the command line must be there; without --map the game's
    // rule holds: a missing map is reported and the world is solid rock.
    if (opts.map) {
        const std::string why = unreadable_map(opts.map);
        if (!why.empty()) {
            std::fprintf(stderr, "vantor-replay: %s\n", why.c_str());
            return 1;
        }
    }
    // A level is made in memory and has no map file to note.
    if (!opts.level)
        note_input(opts.map ? opts.map : "map/0.map");
    key_script keys;
    std::string named_digest;
    int named_level = 0;
    if (opts.keys) {
        note_input(opts.keys);
        key_script_ends ends;
        if (!read_key_script(opts.keys, keys, error, &ends))
            return fail(error);
        // named_level stays 0 for a script that is not a recording, and such a script may be used
        // with any map or level.
        named_level = recording_level(ends.first, named_digest);
        // Tested before the comparison with --level, or the user could be told to replay with a
        // level that does not exist.
        if (named_level && !find_level(named_level))
            return fail(std::string("the key script ") + opts.keys + " is a recording of level " +
                        std::to_string(named_level) + ": " + no_such_level(named_level));
        if (named_level && named_level != opts.level)
            return fail(std::string("the key script ") + opts.keys + " is a recording of level " +
                        std::to_string(named_level) +
                        (opts.level ? ", not of level " + std::to_string(opts.level)
                                    : "; replay it with --level " + std::to_string(named_level)));
    }
    // Every output checked before the run, so none is found wrong at its step.
    const bool trace_to_stdout = opts.trace && std::strcmp(opts.trace, "-") == 0;
    // Only real file names are collected; "-" names no file and was dealt with in parse_args.
    std::vector<std::string> targets;
    if (opts.trace && !trace_to_stdout)
        targets.push_back(opts.trace);
    if (opts.wav)
        targets.push_back(opts.wav);
    for (const step_output& out : opts.outputs)
        if (out.path != "-")
            targets.push_back(out.path);
    const std::string refusal = refuse_outputs(targets);
    if (!refusal.empty())
        return fail(refusal);
    output_file trace_file;
    std::FILE* trace = nullptr;
    // Standard output is used directly and trace_file is not begun, so the code at the end, which
    // goes by trace_file.stream, neither finishes nor abandons it.
    if (trace_to_stdout) {
        trace = stdout;
    } else if (opts.trace) {
        if (!begin_output(opts.trace, trace_file, error))
            return fail(error);
        trace = trace_file.stream;
    }
    output_file wav_file;
    if (opts.wav) {
        if (!begin_output(opts.wav, wav_file, error)) {
            abandon_output(trace_file);
            return fail(error);
        }
        // The header goes first with the number of steps asked for, as the samples must follow it;
        // it is corrected at the end if the run stops early.
        write_wav_header(wav_file.stream, opts.frames);
    }

    // The result names the buffer that could not be had, or is null on success. From here on an
    // early return must also give up both output files, and once this has succeeded it must free
    // the buffers too.
    if (const char* missing = allocate_run_buffers()) {
        abandon_output(trace_file);
        abandon_output(wav_file);
        std::fprintf(stderr, "vantor-replay: out of memory for the %s\n", missing);
        return 1;
    }
    if (opts.map)
        set_map_file(opts.map);
    if (opts.level) {
        // This path does not go through start_run, so the trig tables are built here, before the
        // level is made.
        build_trig_tables();
        if (!choose_level(opts.level, 0, [](const char*) {}, error)) {
            abandon_output(trace_file);
            abandon_output(wav_file);
            free_run_buffers();
            std::fprintf(stderr, "vantor-replay: %s\n", error.c_str());
            return 1;
        }
        // The digest can be compared only once the level has been chosen. By now named_level is
        // either 0 or equal to opts.level, so a difference means that the level itself has changed
        // since the recording.
        if (named_level && named_digest != level_digest()) {
            abandon_output(trace_file);
            abandon_output(wav_file);
            free_run_buffers();
            return fail(std::string("the key script ") + opts.keys + " is " +
                        changed_level(opts.level, named_digest, level_digest()));
        }
    } else {
        start_run();
    }

    int status = 0;
    long long step = 0;
    // Step 0 is written before any tick. It gets no trace line and no sound, as both start with
    // step 1.
    if (!write_outputs(opts.outputs, 0, error))
        status = fail(error);
    // All outputs of a step come after its tick and so show the state that it left. step ends as
    // the number of steps really run, which the WAV header and the messages below rely on.
    while (status == 0 && step < opts.frames) {
        ++step;
        const tick_result tick = scripted_tick(keys, step);
        if (trace)
            write_trace_line(trace, step);
        if (wav_file.stream)
            write_wav_step(wav_file.stream, step_sound());
        if (!write_outputs(opts.outputs, step, error))
            status = fail(error);
        // Esc ends the run after the step, as the game's main loop does.
        if (tick.quit)
            break;
    }
    // A failure to finish the trace sets status, which in turn makes the block below abandon the
    // WAV file.
    if (trace_file.stream) {
        if (status != 0)
            abandon_output(trace_file);
        else if (!finish_output(trace_file, error))
            status = fail(error);
    }
    if (wav_file.stream) {
        // A run that Esc ended early holds fewer steps than the header said.
        if (status == 0 && step < opts.frames) {
            // The header has a fixed length of 44 bytes, so writing it again replaces only itself.
            // If 600 steps were asked for and Esc came at 200, its data size drops from 1,920,000
            // to 640,000 bytes.
            std::rewind(wav_file.stream);
            write_wav_header(wav_file.stream, step);
        }
        if (status != 0)
            abandon_output(wav_file);
        else if (!finish_output(wav_file, error))
            status = fail(error);
    }
    // parse_args has refused steps past the last one, so after a clean run only Esc can leave an
    // output undone. The first one found sets status and silences the rest; the finished trace and
    // WAV files are kept.
    for (const step_output& out : opts.outputs)
        if (!out.done && status == 0)
            status = fail("the run ended (Esc) at step " + std::to_string(step) + " before step " +
                          std::to_string(out.step) + " for " + out.path);
    free_run_buffers();
    return status;
}

} // namespace

// The order matters: outputs are prepared before run opens any, and checked_stdout comes last so
// that a failed write to standard output during the run can still be reported and change the exit
// code.
int main(int argc, char** argv)
{
    typed_arguments(argc, argv);
    prepare_outputs();
    const int status = run(argc, argv);
    return checked_stdout("vantor-replay", status);
}
