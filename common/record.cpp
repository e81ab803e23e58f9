// The recording of --record: an output of the one output rule
// (system/output_file.h) kept open while the game goes, the run of steps
// whose keys are the same so far, and the careful end. A write that fails is
// remembered and reported at the end, and the temporary file then stays.
#include "common/record.h"

#include "common/key_script.h"
#include "levels/levels.h"
#include "system/output_file.h"
#include "system/system.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

static output_file out;
static std::string finished_path; // the target of the last recording that finished
static long long run_from = 0, last_step = 0; // the open run: steps run_from..last_step
static unsigned run_keys = 0;
static int write_errno = 0; // the first failed write's errno, 0 while all went well
static long long ticked_steps = 0; // the steps recorded_tick has run since record_open
static int recorded_level = 0;       // the level recorded, 0 for a map's game
static std::string recorded_name;    // the target as the second line names it

// Notes the errno of a failed write or flush, once.
static void note_failure(bool ok)
{
    if (!ok && write_errno == 0)
        write_errno = errno ? errno : EIO;
}

// The open run as its script line (none when no key is held in it), flushed.
static void write_run()
{
    if (run_from > 0)
        note_failure(std::fputs(key_script_line(run_from, last_step, run_keys).c_str(), out.stream) >= 0);
    note_failure(std::fflush(out.stream) == 0);
}

// A name for a comment line: its control characters (a newline would end the
// comment) shown as '?'.
static std::string one_line(const char* text)
{
    std::string shown = text;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = '?';
    return shown;
}

bool record_open(const char* target, const char* map, const std::string& store, std::string& error, int level)
{
    const std::string name = std::string("--record ") + target;
    const path_status st = status_of(target);
    if (st.kind != path_kind::missing && (st.link || st.kind != path_kind::regular)) {
        error = name + ": exists and is not a regular file";
        return false;
    }
    // The map is never written over, whatever name reaches it.
    if (level == 0 && same_file_place(target, map)) {
        error = name + ": the same file as the map " + map;
        return false;
    }
    if (!store.empty() && same_file_place(target, store.c_str())) {
        error = name + ": the same file as the best times " + store;
        return false;
    }
    // Only lines the readers take: no name the system opens comes near the
    // bound (each is shorter than PATH_MAX), a longer one is refused here.
    const std::string shown_map = one_line(map), shown_target = one_line(target);
    const std::string head = std::string("# vantor ") + VANTOR_VERSION + ": the keys of each frame step of a game on " +
                             shown_map + "\n";
    const std::string replays = "# vantor-replay --map " + shown_map + " --keys " + shown_target +
                                " --frames N replays it, N the steps below\n";
    // A level's lines, with a digest of its length standing in for the one to come.
    const std::string level_lines = level ? level_recording_head(level, std::string(16, '0'), shown_target) : "";
    const std::size_t longest =
        level ? std::max(level_lines.find('\n'), level_lines.size() - level_lines.find('\n') - 2)
              : std::max(head.size(), replays.size()) - 1;
    if (longest > key_line_limit) {
        error = name + (level ? ": the recording's name is too long for its lines (" :
                                ": the names of the map and the recording are too long for its lines (") +
                std::to_string(longest) + " bytes, at most " + std::to_string(key_line_limit) + ")";
        return false;
    }
    std::string failure;
    if (!begin_output(target, out, failure)) {
        error = name + ": " + output_reason(failure, target);
        return false;
    }
    run_from = last_step = 0;
    run_keys = 0;
    write_errno = 0;
    ticked_steps = 0;
    recorded_level = level;
    recorded_name = shown_target;
    if (level == 0) {
        note_failure(std::fputs(head.c_str(), out.stream) >= 0);
        note_failure(std::fputs(replays.c_str(), out.stream) >= 0);
        note_failure(std::fflush(out.stream) == 0);
    }
    return true;
}

void record_level_head(const std::string& digest)
{
    if (!out.stream || recorded_level == 0)
        return;
    note_failure(std::fputs(level_recording_head(recorded_level, digest, recorded_name).c_str(), out.stream) >= 0);
    note_failure(std::fflush(out.stream) == 0);
}

void record_step(long long step, unsigned keys)
{
    if (!out.stream)
        return;
    if (run_from == 0 || keys != run_keys) {
        if (run_from > 0)
            write_run();
        run_from = step;
        run_keys = keys;
    }
    last_step = step;
}

tick_result recorded_tick(bool active)
{
    const tick_result done = run_tick(active);
    if (done.stepped)
        record_step(++ticked_steps, done.keys);
    return done;
}

bool record_close(std::string& error)
{
    if (!out.stream)
        return true;
    write_run();
    note_failure(std::fprintf(out.stream, "# %lld steps\n", last_step) > 0);
    note_failure(std::fflush(out.stream) == 0);
    const std::string target = out.path, temp = out.temp;
    std::string failure;
    if (write_errno == 0 && finish_output(out, failure, keep_on_failure)) {
        finished_path = target;
        return true;
    }
    if (write_errno != 0)
        keep_output(out);
    const std::string reason = write_errno != 0 ? std::strerror(write_errno) : output_reason(failure, target.c_str());
    error = "cannot write the recording " + target + ": " + reason;
    if (status_of(temp.c_str()).kind == path_kind::regular)
        error += "; the keys written so far are in " + temp;
    else
        error += "; its temporary file " + temp + " is gone";
    return false;
}

void record_abandon() { abandon_output(out); }

// The whole of the file at path, or an empty string.
static std::string file_text(const char* path)
{
    int error = 0;
    std::string text;
    read_small_file(path, no_size_limit, text, error); // what was read, even of a failed read
    return text;
}

std::string record_so_far()
{
    if (!out.stream)
        return finished_path.empty() ? "" : file_text(finished_path.c_str());
    note_failure(std::fflush(out.stream) == 0);
    std::string text = file_text(out.temp.c_str());
    if (run_from > 0)
        text += key_script_line(run_from, last_step, run_keys);
    return text + "# " + std::to_string(last_step) + " steps\n";
}
