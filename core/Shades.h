#pragma once

#include <array>
#include <cstdint>

namespace rom {

// The four shades of the Game Boy's screen, as a picture's values name them
// (FrontPicture.h, TextBox.h): white, light grey, dark grey and black.
inline constexpr std::uint8_t kWhite = 0;
inline constexpr std::uint8_t kLightGrey = 1;
inline constexpr std::uint8_t kDarkGrey = 2;
inline constexpr std::uint8_t kBlack = 3;

// The grey every face draws each shade as, by the shade's value: #FFFFFF,
// #AAAAAA, #555555, #000000.
inline constexpr std::array<std::uint8_t, 4> kShadeGreys{0xFF, 0xAA, 0x55, 0x00};

} // namespace rom
