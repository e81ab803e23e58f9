// The PNG calls of a build without libpng (the Windows tools): none is
// supported, and each says so; the commands check png_supported() first.
#include "tools/common/png_file.h"

bool png_supported() { return false; }

static const char no_png[] = "this build has no PNG library";

bool write_png(const char* path, int, int, const unsigned char*, std::ptrdiff_t, bool, std::string& error)
{
    error = std::string("cannot write ") + path + ": " + no_png;
    return false;
}

bool write_png_rgba(const char* path, int, int, const unsigned char*, bool, std::string& error)
{
    error = std::string("cannot write ") + path + ": " + no_png;
    return false;
}

bool write_png_stream(std::FILE*, const char* name, int, int, const unsigned char*, std::ptrdiff_t, bool,
                      std::string& error)
{
    error = std::string("cannot write ") + name + ": " + no_png;
    return false;
}

bool read_png(const char* path, int&, int&, std::vector<unsigned char>&, std::string& error)
{
    error = std::string("cannot read ") + path + ": " + no_png;
    return false;
}
