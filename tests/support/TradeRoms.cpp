/*
 * Fills every listed trade record of an English image with a trade computed from its row alone, so
 * a test can ask for the same row again and know what the image holds. The image starts from the
 * release's facts, and the trades are written through the core's own TradeEdit, one row after
 * another into the same image.
 */
#include "tests/support/TradeRoms.h"

#include "core/TradeEdit.h"
#include "tests/support/ReleaseFacts.h"

#include <array>
#include <stdexcept>

namespace traderoms {

namespace {

constexpr std::array<const char*, 9> kNicknames{"PIP", "MOSS", "BRAMBLE", "TILDA", "Oskar", "JUNO", "FENN", "WREN",
                                                "KIT"};

const facts::ReleaseFacts& englishFacts(char letter)
{
    switch (letter) {
    case 'R': return facts::find("en red 1.0");
    case 'B': return facts::find("en blue 1.0");
    case 'Y': return facts::find("en yellow 1.0");
    }
    throw std::invalid_argument("no game has the letter " + std::string(1, letter));
}

} // namespace

Trade sampleTrade(int row)
{
    // Row 0 gives species rows 5 and 61 with PIP, row 8 gives 141 and 142 with KIT. From row 9 on,
    // at() throws because there are nine nicknames.
    return {(row * 17 + 4) % 151 + 1, (row * 29 + 60) % 151 + 1, kNicknames.at(static_cast<std::size_t>(row))};
}

rom::Offset recordOffset(rom::Game game, int row)
{
    return rom::selectLocation(rom::englishRelease(game), row, -1);
}

std::vector<std::uint8_t> makeTradeRom(char letter)
{
    const facts::ReleaseFacts& english = englishFacts(letter);
    const rom::Release& release = facts::release(english);
    rom::RomImage image(facts::makeImage(english));
    for (int row = 0; row < static_cast<int>(rom::tradeLocations(release.game).size()); ++row) {
        const Trade trade = sampleTrade(row);
        const rom::TradeView stored{std::nullopt, std::nullopt, {}};
        // Each edit is built from the image as the earlier rows left it, then applied before the
        // next one is made.
        const rom::TradeEdit edit(release, image, recordOffset(release.game, row), stored,
                                  {trade.givenSpecies, trade.offeredSpecies, trade.nickname});
        edit.apply(image);
    }
    return {image.bytes().begin(), image.bytes().end()};
}

} // namespace traderoms
