#pragma once

#include "core/RomImage.h"

#include <optional>
#include <string_view>

namespace rom {

enum class Game { Red, Green, Blue, Yellow };

// The one byte of the cartridge title that tells the games apart.
inline constexpr Offset kIdentificationByte = 0x13C;

// The name shown to the user, in UTF-8: "Pokémon Red", "Pokémon Green",
// "Pokémon Blue" or "Pokémon Yellow".
std::string_view gameName(Game game);

// Names the game from the single title byte at 0x13C ('B', 'R' or 'Y', case
// sensitive), the rule for every image no release header names. An image too
// short to hold that byte, or any other letter, is no supported game.
std::optional<Game> identifyGame(const RomImage& image);

} // namespace rom
