#include "cli/PngFile.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <png.h>

namespace cli {

namespace {

// libpng reports an error by calling this, which must not return: the
// message is kept and the write unwound to its setjmp.
[[noreturn]] void pngError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the end of the write: no C++ object with a
// destructor lives in this frame, so that the longjmp skips none.
bool writeRows(std::FILE* out, const rom::Picture& picture, png_bytepp rows, std::string& error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, pngError, pngWarning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (error.empty()) error = "libpng could not start";
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()), static_cast<png_uint_32>(picture.height()), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void writePng(const std::filesystem::path& file, const rom::Picture& picture)
{
    std::vector<unsigned char> greys(picture.shades.size());
    for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = kShadeGreys[picture.shades[i] & 3];
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height()));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = greys.data() + y * static_cast<std::size_t>(picture.width());

    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw rom::FileError("write", file, std::strerror(errno));
    std::string error;
    const bool written = writeRows(out, picture, rows.data(), error);
    const bool flushed = std::fflush(out) == 0;
    const bool shut = std::fclose(out) == 0;
    const int closeErrno = errno;
    if (!written || !flushed || !shut) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        throw rom::FileError("write", file, written ? std::strerror(closeErrno) : error);
    }
}

} // namespace cli
