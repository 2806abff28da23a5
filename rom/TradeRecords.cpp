/*
 * Maps the rows of a game's location list to record offsets in the image and reads or writes the
 * record found there. selectLocation turns a row into an offset, which readTradeSpecies,
 * writeTrade and offsetStatusText then take as it is. The offset tables are checked against the
 * 14-byte record spacing when the code is built. Nickname codes arrive already encoded and padded
 * to ten bytes.
 */
#include "TradeRecords.h"

#include "FileError.h"

#include <cstdio>

namespace rom {

namespace {

// Records lie 14 bytes apart from a base; the lists skip some slots and are
// ordered as the player meets the trades, so the offsets are listed as data.
constexpr std::array<TradeLocation, 9> kRedBlueTrades{{
    {"Route 2", 0x71B89},
    {"Cerulean City", 0x71BCF},
    {"Route 5", 0x71BF9},
    {"Vermillion City", 0x71BB3},
    {"Route 11", 0x71B7B},
    {"Route 18", 0x71BC1},
    {"Cinnabar Island (1)", 0x71BDD},
    {"Cinnabar Island (2)", 0x71BEB},
    {"Cinnabar Island (3)", 0x71BA5},
}};

constexpr std::array<TradeLocation, 7> kYellowTrades{{
    {"Route 2", 0x71C2B},
    {"Route 5", 0x71C9B},
    {"Route 11", 0x71C1D},
    {"Route 18", 0x71C63},
    {"Cinnabar Island (1)", 0x71C7F},
    {"Cinnabar Island (2)", 0x71C8D},
    {"Cinnabar Island (3)", 0x71C47},
}};

constexpr bool onRecordGrid(const auto& table, Offset base)
{
    // For Route 2 of Red, 0x71B89 - 0x71B7B is 14, which leaves no remainder.
    for (const auto& location : table) {
        if ((location.recordOffset - base) % kRecordSize != 0) return false;
    }
    return true;
}
// A mistyped offset stops the build here unless it is wrong by a multiple of 14.
static_assert(onRecordGrid(kRedBlueTrades, 0x71B7B));
static_assert(onRecordGrid(kYellowTrades, 0x71C1D));

} // namespace

std::span<const TradeLocation> tradeLocations(Game game)
{
    switch (game) {
    case Game::Red:
    case Game::Blue: return kRedBlueTrades;
    case Game::Yellow: return kYellowTrades;
    }
    // A game without a case gets an empty list, for which selectLocation returns its current
    // offset whatever the row.
    return {};
}

std::vector<std::string_view> locationNames(Game game)
{
    std::vector<std::string_view> names;
    for (const auto& location : tradeLocations(game)) names.push_back(location.name);
    return names;
}

Offset selectLocation(Game game, int row, Offset current)
{
    const auto table = tradeLocations(game);
    if (row < 0 || static_cast<std::size_t>(row) >= table.size()) return current;
    return table[static_cast<std::size_t>(row)].recordOffset;
}

bool holdsEveryTradeRecord(const RomImage& image, Game game)
{
    for (const auto& location : tradeLocations(game)) {
        if (!image.holds(location.recordOffset, kRecordSize)) return false;
    }
    return true;
}

TradeSpecies readTradeSpecies(const RomImage& image, Offset tradeOffset)
{
    // The two bytes are read separately, so at the very end of an image one species can be present
    // and the other empty.
    return {image.readByte(tradeOffset + kGivenSpeciesByte),
            image.readByte(tradeOffset + kOfferedSpeciesByte)};
}

void writeTrade(RomImage& image, Offset tradeOffset,
                std::optional<std::uint8_t> given,
                std::optional<std::uint8_t> offered,
                const NicknameCodes& nickname)
{
    // Check the whole span first so that a record past the end is refused
    // without writing half of it.
    if (!image.holds(tradeOffset, kNicknameByte + kNicknameLength)) {
        throw OutsideImageError("The trade record at offset " + std::to_string(tradeOffset) +
                                " lies outside the ROM image.");
    }
    if (given) image.writeByte(tradeOffset + kGivenSpeciesByte, *given);
    if (offered) image.writeByte(tradeOffset + kOfferedSpeciesByte, *offered);
    // For the record at 0x71B89 this fills 0x71B8C to 0x71B95; the byte after them, at +13, keeps
    // its value.
    for (Offset i = 0; i < kNicknameLength; ++i) {
        image.writeByte(tradeOffset + kNicknameByte + i, nickname[static_cast<std::size_t>(i)]);
    }
}

std::string offsetStatusText(Offset tradeOffset)
{
    char hex[16];
    // An offset of 32 bits takes at most eight hex digits, which fit the buffer with the closing
    // zero.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(tradeOffset));
    return std::string("Trade Data Offset: $") + hex;
}

} // namespace rom
