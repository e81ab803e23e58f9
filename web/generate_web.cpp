// The page's map generator, run in a worker (web/generate_worker.js): the
// default map as `vantor-map generate` makes it, or a level's map as
// `vantor-map generate --level N` makes it, on one thread, into memory.
#include "generator/generate.h"
#include "generator/map_file.h"
#include "levels/levels.h"
#include "world/map.h"

#include <cstdlib>
#include <emscripten.h>
#include <string>

EM_JS(void, worker_stage, (const char* name), { postMessage({stage: UTF8ToString(name)}); });
EM_JS(void, worker_failed, (const char* text), { postMessage({error: UTF8ToString(text)}); });

// A block of map_file_bytes for a map file the caller frees, or null (the
// reason posted to the page).
static unsigned char* map_file_block()
{
    unsigned char* file = static_cast<unsigned char*>(std::malloc(map_file_bytes));
    if (!file)
        worker_failed("Can't Allocate The map being generated (100,080,812 bytes).");
    return file;
}

// The whole map file for seed and vantors_wanted in a block of map_file_bytes that
// the caller frees, or null (the reason posted to the page).
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* generate_map_file(double seed, int vantors_wanted)
{
    unsigned char* file = map_file_block();
    if (!file)
        return nullptr;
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

// Level n's map file (its grid and tables; its enemy bases are the level's,
// not the file's) in a block of map_file_bytes that the caller frees, or null
// (the reason posted to the page: a level that does not exist among them).
extern "C" EMSCRIPTEN_KEEPALIVE unsigned char* generate_level_file(int n)
{
    unsigned char* file = map_file_block();
    if (!file)
        return nullptr;
    std::string error;
    if (!make_level_map(n, file, 1, worker_stage, error)) {
        worker_failed(error.c_str());
        std::free(file);
        return nullptr;
    }
    fill_map_file_tables(file);
    return file;
}

// The digest of level n whose map file generate_level_file made at file:
// level_digest's, as the game takes it when it chooses the level.
extern "C" EMSCRIPTEN_KEEPALIVE const char* level_file_digest(int n, unsigned char* file)
{
    static std::string digest;
    digest = made_level_digest(n, file);
    return digest.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void free_map_file(unsigned char* file) { std::free(file); }

// The size of the map file generate_map_file makes, for the worker.
extern "C" EMSCRIPTEN_KEEPALIVE double map_file_size() { return static_cast<double>(map_file_bytes); }
