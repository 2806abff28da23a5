#pragma once

#include "core/FrontPicture.h"

#include <cstdint>
#include <vector>

namespace cli {

// The grey each of a picture's four shades is written as: white, light grey,
// dark grey, black, as the game's screen shows them.
inline constexpr unsigned char kShadeGreys[4] = {0xFF, 0xAA, 0x55, 0x00};

// `picture` as the bytes of an 8-bit greyscale PNG of the picture's own
// size, made in memory: the file layer writes them. Throws
// std::runtime_error with libpng's reason when it cannot.
std::vector<std::uint8_t> pngBytes(const rom::Picture& picture);

} // namespace cli
