// The tools' PNG writer and reader. The writer uses libpng's default filters
// and compression, so a picture's file is the same on every run; the reader
// leaves colour types, bit depths, palettes and interlacing to libpng.
#include "tools/common/png_file.h"

#include "system/output_file.h"
#include "system/system.h"
#include "world/map.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

// Encodes 8-bit RGB and RGBA pictures through libpng's row interface and decodes PNG files to RGB
// through its simplified one. A writer first turns the caller's pixel block into a table of row
// pointers; the path writers then encode onto a temporary output and either finish or abandon it,
// while the stream writer leaves opening, flushing and closing to its caller. A libpng error
// during encoding jumps back into encode, which frees libpng's structures and returns false, with
// the reason carried out in a png_failure.
bool png_supported() { return true; }

namespace {

// libpng's error text, kept for the caller's message.
struct png_failure {
    // A fixed array held by the caller, so the text outlives the libpng structures encode
    // destroys; a longer message is cut to 199 characters.
    char text[200];
};

// libpng requires that an error handler not return. The error pointer is the png_failure given to
// png_create_write_struct, filled before the jump to the setjmp in encode.
[[noreturn]] void on_png_error(png_structp png, png_const_charp message)
{
    png_failure* failure = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(failure->text, sizeof failure->text, "%s", message);
    png_longjmp(png, 1);
}

// Given to libpng because its default handler would print warnings on stderr.
void on_png_warning(png_structp, png_const_charp) {}

// Encodes the picture (PNG_COLOR_TYPE_RGB or _RGBA) into f; false with
// libpng's reason in failure.
bool encode(std::FILE* f, int w, int h, png_const_bytep* rows, int color_type, bool srgb, png_failure& failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // Reached when either structure could not be made; libpng accepts a null png here.
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.text, sizeof failure.text, "out of memory");
        return false;
    }
    // Returns 0 when first called and 1 when on_png_error jumps back. png and info are set before
    // it and not changed after, so their values still hold, and nothing with a destructor may be
    // created below, since the jump would skip it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, color_type,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (srgb)
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    // libpng's signature wants non-const rows, but writing only reads them.
    png_set_rows(png, info, const_cast<png_bytepp>(rows));
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The rows of a picture kept at top, each row_step bytes from the one before.
std::vector<png_const_bytep> picture_rows(int h, const unsigned char* top, std::ptrdiff_t row_step)
{
    // For a packed picture 2 wide and 3 high kept bottom row first, top is 12 bytes into the block
    // and row_step is -6, so the rows start at 12, 6 and 0.
    std::vector<png_const_bytep> rows(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[static_cast<std::size_t>(y)] = top + y * row_step;
    return rows;
}

// Writes the picture's file at path, as every output is.
bool write_file(const char* path, int w, int h, png_const_bytep* rows, int color_type, bool srgb, std::string& error)
{
    output_file out;
    if (!begin_output(path, out, error))
        return false;
    png_failure failure = {};
    if (!encode(out.stream, w, h, rows, color_type, srgb, failure)) {
        // libpng says only "Write Error" when the file's write failed: the stream has the reason.
        const int saved = errno;
        // Both errno and the stream's error state are taken before abandon_output closes the
        // stream. A zero errno falls back to libpng's text.
        const bool write_failed = std::ferror(out.stream) && saved != 0;
        abandon_output(out);
        error = std::string("cannot write ") + path + ": " + (write_failed ? std::strerror(saved) : failure.text);
        return false;
    }
    // Bytes still buffered are written only here, so a full disk may first show up at this step.
    return finish_output(out, error);
}

} // namespace

bool write_png_stream(std::FILE* stream, const char* name, int w, int h, const unsigned char* top,
                      std::ptrdiff_t row_step, bool srgb, std::string& error)
{
    std::vector<png_const_bytep> rows = picture_rows(h, top, row_step);
    png_failure failure = {};
    // True does not mean that every byte has arrived: some may still be in the stream's buffer.
    if (encode(stream, w, h, rows.data(), PNG_COLOR_TYPE_RGB, srgb, failure) || std::ferror(stream))
        return true;
    error = std::string("cannot write ") + name + ": " + failure.text;
    return false;
}

bool write_png(const char* path, int w, int h, const unsigned char* top, std::ptrdiff_t row_step, bool srgb,
               std::string& error)
{
    std::vector<png_const_bytep> rows = picture_rows(h, top, row_step);
    return write_file(path, w, h, rows.data(), PNG_COLOR_TYPE_RGB, srgb, error);
}

bool write_png_rgba(const char* path, int w, int h, const unsigned char* top, bool srgb, std::string& error)
{
    // Widened before multiplying, so the row size is not limited to an int.
    std::vector<png_const_bytep> rows = picture_rows(h, top, static_cast<std::ptrdiff_t>(w) * 4);
    return write_file(path, w, h, rows.data(), PNG_COLOR_TYPE_RGBA, srgb, error);
}

bool read_png(const char* path, int& w, int& h, std::vector<unsigned char>& rgb, std::string& error)
{
    int open_error = 0;
    const int fd = open_for_reading(path, open_kinds::files, open_error);
    // On success the stream owns the descriptor, and the fclose below closes both.
    std::FILE* f = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (!f) {
        if (fd >= 0) {
            // Saved before close_file, which may change errno.
            open_error = errno;
            close_file(fd);
        }
        error = std::string("cannot read ") + path + ": " +
                (open_error == not_a_regular_file ? "not a regular file" : std::strerror(open_error));
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&img, f) != 0;
    if (ok) {
        img.format = PNG_FORMAT_RGB;
        w = static_cast<int>(img.width);
        h = static_cast<int>(img.height);
        // Checked before the pixels are allocated: at the limit they take 10000 * 10000 * 3 =
        // 300,000,000 bytes.
        if (w > 10000 || h > 10000) {
            error = std::string(path) + " is " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels; a map picture is at most 10000 x 10000";
            png_image_free(&img);
            std::fclose(f);
            return false;
        }
        // PNG_IMAGE_SIZE depends on img.format, so the format must be set first; a 2 x 3 RGB
        // picture takes 18 bytes.
        rgb.assign(PNG_IMAGE_SIZE(img), 0);
        png_color white = {255, 255, 255};
        // A stride of 0 means packed rows, top first. If decoding fails here, w, h and rgb have
        // already been changed.
        ok = png_image_finish_read(&img, &white, rgb.data(), 0, nullptr) != 0;
    }
    if (!ok)
        error = std::string("cannot read ") + path + ": " + img.message;
    // Does nothing if libpng has already released its part. The message is copied into error
    // before this.
    png_image_free(&img);
    std::fclose(f);
    return ok;
}
