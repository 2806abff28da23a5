#include "TradeRoms.h"

#include "NicknameCodec.h"
#include "SpeciesTable.h"
#include "TestImages.h"

#include <array>
#include <stdexcept>

namespace traderoms {

namespace {

constexpr std::array<const char*, 9> kNicknames{"PIP", "MOSS", "BRAMBLE", "TILDA", "Oskar", "JUNO", "FENN", "WREN",
                                                "KIT"};

rom::Game gameOf(char letter)
{
    switch (letter) {
    case 'R': return rom::Game::Red;
    case 'B': return rom::Game::Blue;
    case 'Y': return rom::Game::Yellow;
    }
    throw std::invalid_argument("no game has the letter " + std::string(1, letter));
}

} // namespace

Trade sampleTrade(int row)
{
    return {(row * 17 + 4) % 151 + 1, (row * 29 + 60) % 151 + 1, kNicknames.at(static_cast<std::size_t>(row))};
}

rom::Offset recordOffset(rom::Game game, int row)
{
    return rom::selectLocation(rom::englishRelease(game), row, -1);
}

std::vector<std::uint8_t> makeTradeRom(char letter)
{
    rom::RomImage image = testimages::makeImage(letter);
    const rom::Game game = gameOf(letter);
    for (int row = 0; row < static_cast<int>(rom::tradeLocations(game).size()); ++row) {
        const Trade trade = sampleTrade(row);
        rom::writeTrade(image, recordOffset(game, row), rom::englishRelease(game).layout,
                        rom::speciesIndexToCode(trade.givenSpecies),
                        rom::speciesIndexToCode(trade.offeredSpecies),
                        rom::nicknameToCodes(rom::splitNickname(trade.nickname)));
    }
    return {image.bytes().begin(), image.bytes().end()};
}

} // namespace traderoms
