// vantor-replay: runs the game's start-up and N frame steps on the null
// platform, with the keys of a script, writing a trace, frames and table
// images on request. Nothing waits: the waits asked for are only recorded.
#include "game/frame_step.h"
#include "game/start.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tools/replay/key_script.h"
#include "tools/replay/outputs.h"
#include "version.h"
#include "world/map.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: vantor-replay [--map FILE] [--frames N] [--keys FILE] [--trace FILE] "
                     "[--frame N:FILE.png]... [--tables N:FILE]...\n";

struct step_output {
    long long step;
    std::string path;
    bool png;    // a frame, else the tables
    bool done;
};

struct replay_options {
    const char* map = nullptr;
    long long frames = 600;
    const char* keys = nullptr;
    const char* trace = nullptr;
    std::vector<step_output> outputs;
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "vantor-replay: %s\n", message.c_str());
    return 2;
}

// "N:FILE" into an output record.
bool parse_step_output(const std::string& text, bool png, step_output& out)
{
    std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return false;
    out.png = png;
    out.done = false;
    out.path = text.substr(colon + 1);
    return parse_count(text.substr(0, colon), out.step);
}

// Fills opts from the command line; on a bad argument returns false with the
// problem in error.
bool parse_args(int argc, char** argv, replay_options& opts, std::string& error)
{
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        bool takes_value = arg == "--map" || arg == "--frames" || arg == "--keys" || arg == "--trace" ||
                           arg == "--frame" || arg == "--tables";
        if (!takes_value) {
            error = "unknown argument '" + arg + "'";
            return false;
        }
        if (k + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const char* value = argv[++k];
        if (arg == "--map") {
            opts.map = value;
        } else if (arg == "--frames") {
            if (!parse_count(value, opts.frames)) {
                error = std::string("--frames: not a whole number of steps: '") + value + "'";
                return false;
            }
        } else if (arg == "--keys") {
            opts.keys = value;
        } else if (arg == "--trace") {
            opts.trace = value;
        } else {
            step_output out;
            if (!parse_step_output(value, arg == "--frame", out)) {
                error = arg + ": expected N:FILE, got '" + value + "'";
                return false;
            }
            opts.outputs.push_back(out);
        }
    }
    for (const step_output& out : opts.outputs)
        if (out.step > opts.frames) {
            error = "step " + std::to_string(out.step) + " for " + out.path + " is past the last step (" +
                    std::to_string(opts.frames) + ")";
            return false;
        }
    return true;
}

// Writes every output asked for after step; false with error on failure.
bool write_outputs(std::vector<step_output>& outputs, long long step, std::string& error)
{
    for (step_output& out : outputs)
        if (out.step == step) {
            if (!(out.png ? write_frame_png(out.path, error) : write_tables(out.path, error)))
                return false;
            out.done = true;
        }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("vantor-replay " VANTOR_VERSION);
        return 0;
    }
    replay_options opts;
    std::string error;
    if (!parse_args(argc, argv, opts, error))
        return fail(error + " (--help for usage)");
    std::vector<key_range> keys;
    if (opts.keys && !read_key_script(opts.keys, keys, error))
        return fail(error);

    std::FILE* trace = nullptr;
    if (opts.trace) {
        trace = std::strcmp(opts.trace, "-") == 0 ? stdout : std::fopen(opts.trace, "w");
        if (!trace)
            return fail(std::string("cannot write trace ") + opts.trace + ": " + std::strerror(errno));
    }

    if (const char* missing = allocate_run_buffers()) {
        std::fprintf(stderr, "vantor-replay: out of memory for the %s\n", missing);
        return 1;
    }
    if (opts.map)
        set_map_file(opts.map);
    start_run();

    int status = 0;
    long long step = 0;
    if (!write_outputs(opts.outputs, 0, error))
        status = fail(error);
    while (status == 0 && step < opts.frames) {
        ++step;
        press_keys_for_step(keys, step);
        frame_step();
        if (trace)
            write_trace_line(trace, step);
        if (!write_outputs(opts.outputs, step, error))
            status = fail(error);
        // Esc ends the run after the step, as the game's main loop does.
        if (key_down(VK_ESCAPE))
            break;
    }
    if (trace) {
        bool written = std::fflush(trace) == 0 && !std::ferror(trace);
        if (trace != stdout && std::fclose(trace) != 0)
            written = false;
        if (!written && status == 0)
            status = fail(std::string("cannot write trace ") + opts.trace);
    }
    for (const step_output& out : opts.outputs)
        if (!out.done && status == 0)
            status = fail("the run ended (Esc) at step " + std::to_string(step) + " before step " +
                          std::to_string(out.step) + " for " + out.path);
    free_run_buffers();
    return status;
}
