// The page's map generator, run in a worker (web/generate_worker.js): the
// default map as `vantor-map generate` makes it, on one thread, into memory.
#include "generator/generate.h"
#include "generator/map_file.h"
#include "world/map.h"

#include <cstdlib>
#include <emscripten.h>
#include <string>

EM_JS(void, worker_stage, (const char* name), { postMessage({stage: UTF8ToString(name)}); });
EM_JS(void, worker_failed, (const char* text), { postMessage({error: UTF8ToString(text)}); });

// The whole map file for seed and vantors_wanted in a block of map_file_bytes that
// the caller frees, or null (the reason posted to the page).
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* generate_map_file(double seed, int vantors_wanted)
{
    unsigned char* file = static_cast<unsigned char*>(std::malloc(map_file_bytes));
    if (!file) {
        worker_failed("Can't Allocate The map being generated (100,080,812 bytes).");
        return nullptr;
    }
    generate_options opt;
    opt.seed = static_cast<uint64_t>(seed);
    opt.vantors = vantors_wanted;
    int carved = 0;
    std::string error;
    if (!generate_map(opt, 1, file, worker_stage, carved, error)) {
        worker_failed(error.c_str());
        std::free(file);
        return nullptr;
    }
    fill_map_file_tables(file);
    return file;
}

extern "C" EMSCRIPTEN_KEEPALIVE void free_map_file(unsigned char* file) { std::free(file); }

// The size of the map file generate_map_file makes, for the worker.
extern "C" EMSCRIPTEN_KEEPALIVE double map_file_size() { return static_cast<double>(map_file_bytes); }
