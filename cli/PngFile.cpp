#include "cli/PngFile.h"

#include <new>
#include <stdexcept>
#include <string>

#include <png.h>

namespace cli {

namespace {

// What libpng's callbacks reach: the bytes made so far and, once it fails,
// why.
struct PngOutput {
    std::vector<std::uint8_t> bytes;
    std::string error;
};

// libpng reports an error by calling this, which must not return: the
// message is kept and the write unwound to its setjmp.
[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    static_cast<PngOutput*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// No exception may cross libpng's C frames: a failed append is reported as
// libpng's own error.
void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
    try {
        output->bytes.insert(output->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "There is not enough memory to make the picture");
    }
}

void flushNothing(png_structp) {}

// Everything between setjmp and the end of the write: no C++ object with a
// destructor lives in this frame, so that the longjmp skips none.
bool writeRows(PngOutput& output, const rom::Picture& picture, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &output, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<std::uint8_t> pngBytes(const rom::Picture& picture)
{
    std::vector<unsigned char> greys(picture.shades.size());
    for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = kShadeGreys[picture.shades[i] & 3];
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = greys.data() + y * static_cast<std::size_t>(picture.width());

    PngOutput output;
    if (!writeRows(output, picture, rows.data())) {
        throw std::runtime_error(output.error.empty() ? "libpng could not start" : output.error);
    }
    return std::move(output.bytes);
}

} // namespace cli
