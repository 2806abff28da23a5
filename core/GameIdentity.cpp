/*
 * Maps a Game to its display name and an image's title byte back to a Game.
 */
#include "core/GameIdentity.h"

namespace rom {

std::string_view gameName(Game game)
{
    switch (game) {
    case Game::Red: return "Pok\u00e9mon Red";
    case Game::Green: return "Pok\u00e9mon Green";
    case Game::Blue: return "Pok\u00e9mon Blue";
    case Game::Yellow: return "Pok\u00e9mon Yellow";
    }
    return {};
}

std::optional<Game> identifyGame(const RomImage& image)
{
    // An unreadable byte becomes 0, which matches no case and ends as nullopt.
    switch (image.readByte(kIdentificationByte).value_or(0)) {
    case 'B': return Game::Blue;
    case 'R': return Game::Red;
    case 'Y': return Game::Yellow;
    default: return std::nullopt;
    }
}

} // namespace rom
