// libpng's simplified interface does the colour types, bit depths, palettes
// and interlacing; these wrappers add the error texts.
#include "tools/map/png_io.h"

#include <cstring>
#include <png.h>

// Moves 8-bit RGB pictures between memory and PNG files. Both functions work on a zeroed png_image
// with its version set, which libpng requires, and return false with the path and libpng's message
// in error. Pixels are packed, 3 bytes each with no padding between rows.
bool write_png(const char* path, int w, int h, const unsigned char* rgb, std::string& error)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&img, path, 0, rgb, 3 * w, nullptr)) {
        error = std::string("cannot write ") + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

bool read_png(const char* path, int& w, int& h, std::vector<unsigned char>& rgb, std::string& error)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path)) {
        error = std::string("cannot read ") + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    // Set only after the header is read, because beginning the read fills in the file's own
    // format; the value here asks libpng to convert to RGB.
    img.format = PNG_FORMAT_RGB;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    // Checked before the buffer is sized from the header's dimensions.
    if (w > 10000 || h > 10000) {
        error = std::string(path) + " is " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels; a map picture is at most 10000 x 10000";
        png_image_free(&img);
        return false;
    }
    rgb.assign(PNG_IMAGE_SIZE(img), 0);
    // RGB output has no alpha, so libpng needs a background colour to blend transparent pixels
    // onto.
    png_color white = {255, 255, 255};
    if (!png_image_finish_read(&img, &white, rgb.data(), 0, nullptr)) {
        error = std::string("cannot read ") + path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}
