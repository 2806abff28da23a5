#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rom {

// An 8 × 8 tile of the font: one byte a pixel row from the top, bit 7 the
// leftmost pixel, 1 ink.
using FontTile = std::array<std::uint8_t, 8>;

// The space (0x7F) is a blank tile of its own, outside the font's tiles.
inline constexpr std::uint8_t kSpaceCode = 0x7F;

// The tile the font draws code `code` with. Nothing for a code the font
// has no tile for (control codes, voiced kana: see drawnCharacter), or where
// the image's font is not known.
GameRead<FontTile> fontTile(const RomImage& image, const GameTables& tables, std::uint8_t code);

// How the game draws one code of a text: the code of its tile, and for a
// voiced kana the code of its mark (゛ or ゜), drawn in the tile row above.
struct DrawnCharacter {
    std::uint8_t code;
    std::optional<std::uint8_t> markAbove;
};
DrawnCharacter drawnCharacter(const GameData& data, std::uint8_t code);

} // namespace rom
