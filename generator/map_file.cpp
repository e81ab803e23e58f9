// Writing and reading whole map files. The sections lie in the file in the
// order the core's layout gives; records are written as they lie in memory.
#include "generator/map_file.h"

#include "system/output_file.h"
#include "system/system.h"
#include "world/map.h"
#include "world/tables.h"

#include <cstdio>
#include <cstring>

void set_new_map_tables(const vantor_place* sites, int k)
{
    std::memset(vantors, 0, sizeof vantors);
    reset_vantors();
    for (int i = 1; i <= k; ++i) {
        vantors[i].active = 1;
        vantors[i].x = sites[i - 1].x;
        vantors[i].y = sites[i - 1].y;
    }
    reset_bullets();
    reset_ships();
    ship_entity& s = ships[1];
    s.x = ship_start_x;
    s.y = ship_start_y;
    s.angle = 180.0f;
    s.hp = s.hp_max = 10.0f;
    count_vantors();
    count_ships();
    count_bullets();
}

bool write_map_file(const char* path, const unsigned char* grid, std::string& error)
{
    output_file out;
    if (!begin_output(path, out, error, make_missing_folders))
        return false;
    // Only read here: the section table names the grid as writable for the loads.
    const map_sections sections = map_file_sections(const_cast<unsigned char*>(grid));
    for (const map_section& s : sections.in_order)
        if (std::fwrite(s.at, 1, s.size, out.stream) != s.size)
            break; // finish_output finds the stream's error
    return finish_output(out, error);
}

void fill_map_file_tables(unsigned char* file)
{
    const map_sections sections = map_file_sections(file);
    std::size_t at = 0;
    for (const map_section& s : sections.in_order) {
        if (s.at != file)
            std::memcpy(file + at, s.at, s.size);
        at += s.size;
    }
}

map_read read_map_as_game(const char* path, unsigned char* grid)
{
    std::memset(grid, 1, map_cells);
    std::memset(vantors, 0, sizeof vantors);
    reset_tables();
    ship_count = vantor_count = bullet_count = 0;
    return read_map(path, grid);
}

std::string map_read_problem(const map_read& r)
{
    if (r.folder)
        return "is a folder";
    if (r.open_error == not_a_regular_file)
        return "not a regular file";
    if (r.open_error != 0)
        return std::strerror(r.open_error);
    return r.read_error != 0 ? std::strerror(r.read_error) : "";
}
