#pragma once

#include "GameIdentity.h"
#include "RomImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rom {

struct TradeLocation {
    std::string_view name;
    Offset recordOffset;
};

// Layout of one trade record, relative to its offset. Byte +2 and byte +13
// belong to the game and are never written.
inline constexpr Offset kRecordSize = 14;
inline constexpr Offset kGivenSpeciesByte = 0;
inline constexpr Offset kOfferedSpeciesByte = 1;
inline constexpr Offset kNicknameByte = 3;
inline constexpr Offset kNicknameLength = 10;

using NicknameCodes = std::array<std::uint8_t, kNicknameLength>;

// The trade locations offered to the user, in list order. Red and Blue share
// one table; Yellow has its own.
std::span<const TradeLocation> tradeLocations(Game game);
std::vector<std::string_view> locationNames(Game game);

// The record offset of `row` in the game's list, or `current` when `row` is
// not a row of that list (for instance -1, no selection).
Offset selectLocation(Game game, int row, Offset current);

// True when every byte (+0 ... +13) of every record of the game's table lies
// inside the image; a truncated ROM fails this.
bool holdsEveryTradeRecord(const RomImage& image, Game game);

struct TradeSpecies {
    std::optional<std::uint8_t> given;   // +0, "Your Pokémon"
    std::optional<std::uint8_t> offered; // +1, "Offered Pokémon"
};
TradeSpecies readTradeSpecies(const RomImage& image, Offset tradeOffset);

// Writes +0, then +1, then the ten nickname codes at +3 ... +12. A species
// left empty keeps its stored byte. Throws OutsideImageError, before writing
// anything, when the record's bytes do not all lie inside the image.
void writeTrade(RomImage& image, Offset tradeOffset,
                std::optional<std::uint8_t> given,
                std::optional<std::uint8_t> offered,
                const NicknameCodes& nickname);

// "Trade Data Offset: $" followed by the offset in upper-case hex.
std::string offsetStatusText(Offset tradeOffset);

} // namespace rom
