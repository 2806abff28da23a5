#include "GameIdentity.h"

#include "RomImage.h"

namespace rom {

namespace {
// The one byte of the cartridge title that tells the three games apart.
constexpr Offset kIdentificationByte = 0x13C;
} // namespace

std::string_view gameName(Game game)
{
    switch (game) {
    case Game::Red: return "Pok\u00e9mon Red";
    case Game::Blue: return "Pok\u00e9mon Blue";
    case Game::Yellow: return "Pok\u00e9mon Yellow";
    }
    return {};
}

std::optional<Game> identifyGame(const RomImage& image)
{
    switch (image.readByte(kIdentificationByte).value_or(0)) {
    case 'B': return Game::Blue;
    case 'R': return Game::Red;
    case 'Y': return Game::Yellow;
    default: return std::nullopt;
    }
}

} // namespace rom
