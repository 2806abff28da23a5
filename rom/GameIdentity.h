#pragma once

#include <optional>
#include <string_view>

namespace rom {

class RomImage;

enum class Game { Red, Blue, Yellow };

// The name shown to the user, in UTF-8: "Pokémon Red", "Pokémon Blue" or
// "Pokémon Yellow".
std::string_view gameName(Game game);

// Names the game from the single title byte at 0x13C ('B', 'R' or 'Y', case
// sensitive). Nothing else of the header is looked at. An image too short to
// hold that byte, or any other letter, is no supported game.
std::optional<Game> identifyGame(const RomImage& image);

} // namespace rom
