#pragma once

#include "core/FrontPicture.h"

#include <filesystem>

namespace cli {

// The grey each of a picture's four shades is written as: white, light grey,
// dark grey, black, as the game's screen shows them.
inline constexpr unsigned char kShadeGreys[4] = {0xFF, 0xAA, 0x55, 0x00};

// Writes `picture` to `file` as an 8-bit greyscale PNG of the picture's own
// size, over whatever the name holds. Throws rom::FileError naming the file
// and the reason when it cannot; a file begun is then removed.
void writePng(const std::filesystem::path& file, const rom::Picture& picture);

} // namespace cli
