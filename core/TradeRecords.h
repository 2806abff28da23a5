#pragma once

#include "core/GameIdentity.h"
#include "core/Release.h"
#include "core/RomImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rom {

// A trade the user can choose: its name in the location list and its slot in
// the release's trade table.
struct TradeLocation {
    std::string_view name;
    int slot;
};

// Where a record keeps its parts, relative to its offset. Every other byte
// (the end of a western record) belongs to the game.
inline constexpr Offset kGivenSpeciesByte = 0;
inline constexpr Offset kOfferedSpeciesByte = 1;
inline constexpr Offset kDialogByte = 2;
inline constexpr Offset kNicknameByte = 3;

// The dialog byte picks one of the games' three sets of trader's words.
inline constexpr std::uint8_t kDialogSets = 3;

// Ends a name shorter than its field, and pads the rest of the field.
inline constexpr std::uint8_t kTerminator = 0x50;

// The name bytes a save writes: the release layout's nameWritten codes.
using NicknameCodes = std::vector<std::uint8_t>;

// The trade locations offered to the user, in list order. Yellow has its own
// list; Red, Green and Blue share one.
std::span<const TradeLocation> tradeLocations(Game game);
std::vector<std::string_view> locationNames(Game game);

// The offset of the record of `location` in the release's table.
Offset recordOffset(const Release& release, const TradeLocation& location);

// The record offset of `row` in the release's list, or `current` when `row`
// is not a row of that list (for instance -1, no selection).
Offset selectLocation(const Release& release, int row, Offset current);

// True when every byte of every listed record lies inside the image; a
// truncated ROM fails this.
bool holdsEveryTradeRecord(const RomImage& image, const Release& release);

struct TradeSpecies {
    std::optional<std::uint8_t> given;   // +0, "Your Pokémon"
    std::optional<std::uint8_t> offered; // +1, "Offered Pokémon"
};
TradeSpecies readTradeSpecies(const RomImage& image, Offset tradeOffset);

// Throws OutsideImageError when the bytes a save may write at `tradeOffset`,
// from +0 to the end of the name, do not all lie inside the image.
void requireWritableRecord(const RomImage& image, Offset tradeOffset, const RecordLayout& layout);

// One byte a save writes.
struct ByteWrite {
    Offset offset;
    std::uint8_t value;
    bool operator==(const ByteWrite&) const = default;
};

// The one place a trade's parts become bytes: +0, then +1, then the dialog
// byte +2, then the name codes from +3, in image order. Whatever is left empty writes nothing and
// so keeps its stored bytes. Throws std::invalid_argument for codes that do
// not fill the layout's name.
std::vector<ByteWrite> tradeWrites(Offset tradeOffset, const RecordLayout& layout,
                                   std::optional<std::uint8_t> given,
                                   std::optional<std::uint8_t> offered,
                                   const std::optional<NicknameCodes>& nickname,
                                   std::optional<std::uint8_t> dialog = std::nullopt);

// Writes `writes` (tradeWrites' of the record at `tradeOffset`) into the
// image. Throws OutsideImageError, before writing anything, when the
// record's bytes do not all lie inside the image.
void writeRecordBytes(RomImage& image, Offset tradeOffset, const RecordLayout& layout,
                      const std::vector<ByteWrite>& writes);

// tradeWrites, written into the image by writeRecordBytes.
void writeTrade(RomImage& image, Offset tradeOffset, const RecordLayout& layout,
                std::optional<std::uint8_t> given,
                std::optional<std::uint8_t> offered,
                const std::optional<NicknameCodes>& nickname,
                std::optional<std::uint8_t> dialog = std::nullopt);

} // namespace rom
