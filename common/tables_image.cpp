// The tables image: the four tables' bytes and their counts.
#include "common/tables_image.h"

#include "world/tables.h"

#include <cstdint>
#include <cstring>

// Appends v as 4 little-endian bytes.
static void put_le32(std::vector<unsigned char>& out, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<unsigned char>(u >> (8 * k)));
}

// Appends the size bytes at data.
static void put_bytes(std::vector<unsigned char>& out, const void* data, std::size_t size)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    out.insert(out.end(), p, p + size);
}

std::vector<unsigned char> tables_image()
{
    std::vector<unsigned char> out;
    out.reserve(sizeof ships + sizeof vantors + sizeof bullets + sizeof bases + 16);
    put_bytes(out, ships, sizeof ships);
    put_bytes(out, vantors, sizeof vantors);
    put_bytes(out, bullets, sizeof bullets);
    put_bytes(out, bases, sizeof bases);
    put_le32(out, ship_count);
    put_le32(out, vantor_count);
    put_le32(out, bullet_count);
    put_le32(out, base_count);
    return out;
}
