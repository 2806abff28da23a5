/*
 * Turns a row of a game's trade list into a byte offset in the ROM image, and a trade's edited
 * parts into byte writes at that offset. The row gives a slot, the slot times the record size
 * gives the record, and fixed offsets inside it lead to the species, dialog byte and name. Saving
 * takes two steps: the list of writes is built without touching the image, then the record's span
 * is checked and the bytes are stored. No state is kept between calls.
 */
#include "core/TradeRecords.h"

#include <array>
#include <stdexcept>
#include <string>

namespace rom {

namespace {

// The lists skip some slots and are ordered as the player meets the trades.
constexpr std::array<TradeLocation, 9> kRedBlueTrades{{
    {"Route 2", 1},
    {"Cerulean City", 6},
    {"Route 5", 9},
    {"Vermillion City", 4},
    {"Route 11", 0},
    {"Route 18", 5},
    {"Cinnabar Island (1)", 7},
    {"Cinnabar Island (2)", 8},
    {"Cinnabar Island (3)", 3},
}};

// The same row can mean different records in the two lists: row 1 is slot 6 above and slot 9 here.
constexpr std::array<TradeLocation, 7> kYellowTrades{{
    {"Route 2", 1},
    {"Route 5", 9},
    {"Route 11", 0},
    {"Route 18", 5},
    {"Cinnabar Island (1)", 7},
    {"Cinnabar Island (2)", 8},
    {"Cinnabar Island (3)", 3},
}};

} // namespace

std::span<const TradeLocation> tradeLocations(Game game)
{
    switch (game) {
    case Game::Red:
    case Game::Green:
    case Game::Blue: return kRedBlueTrades;
    case Game::Yellow: return kYellowTrades;
    }
    // For a value no case names, the empty list makes selectLocation keep its current offset and
    // holdsEveryTradeRecord return true.
    return {};
}

std::vector<std::string_view> locationNames(Game game)
{
    std::vector<std::string_view> names;
    for (const auto& location : tradeLocations(game)) names.push_back(location.name);
    return names;
}

Offset recordOffset(const Release& release, const TradeLocation& location)
{
    return release.tableOffset + location.slot * release.layout.recordSize;
}

Offset selectLocation(const Release& release, int row, Offset current)
{
    const auto table = tradeLocations(release.game);
    // A row equal to the list's size is refused too: a list of nine takes rows 0 to 8.
    if (row < 0 || static_cast<std::size_t>(row) >= table.size()) return current;
    return recordOffset(release, table[static_cast<std::size_t>(row)]);
}

bool holdsEveryTradeRecord(const RomImage& image, const Release& release)
{
    for (const auto& location : tradeLocations(release.game)) {
        // Each row needs its own check, as the lists are not in slot order: the last row is slot
        // 3, while slot 9 lies furthest into the table.
        if (!image.holds(recordOffset(release, location), release.layout.recordSize)) return false;
    }
    return true;
}

TradeSpecies readTradeSpecies(const RomImage& image, Offset tradeOffset)
{
    return {image.readByte(tradeOffset + kGivenSpeciesByte),
            image.readByte(tradeOffset + kOfferedSpeciesByte)};
}

void requireWritableRecord(const RomImage& image, Offset tradeOffset, const RecordLayout& layout)
{
    if (!image.holds(tradeOffset, kNicknameByte + layout.nameWritten)) {
        throw OutsideImageError("The trade record at offset " + std::to_string(tradeOffset) +
                                " lies outside the ROM image.");
    }
}

std::vector<ByteWrite> tradeWrites(Offset tradeOffset, const RecordLayout& layout,
                                   std::optional<std::uint8_t> given,
                                   std::optional<std::uint8_t> offered,
                                   const std::optional<NicknameCodes>& nickname,
                                   std::optional<std::uint8_t> dialog)
{
    // A short name must arrive already padded to the full length, or the tail of the old name
    // would stay behind it.
    if (nickname && nickname->size() != static_cast<std::size_t>(layout.nameWritten)) {
        throw std::invalid_argument("A name of " + std::to_string(nickname->size()) + " codes does not fit a field of " +
                                    std::to_string(layout.nameWritten) + ".");
    }
    std::vector<ByteWrite> writes;
    if (given) writes.push_back({tradeOffset + kGivenSpeciesByte, *given});
    if (offered) writes.push_back({tradeOffset + kOfferedSpeciesByte, *offered});
    if (dialog) writes.push_back({tradeOffset + kDialogByte, *dialog});
    // Testing the optional first keeps an absent name from being dereferenced. Code i goes to +3 +
    // i, so the fifth code lands at +7.
    for (std::size_t i = 0; nickname && i < nickname->size(); ++i) {
        writes.push_back({tradeOffset + kNicknameByte + static_cast<Offset>(i), (*nickname)[i]});
    }
    return writes;
}

void writeRecordBytes(RomImage& image, Offset tradeOffset, const RecordLayout& layout,
                      const std::vector<ByteWrite>& writes)
{
    // Check the whole span first so that a record past the end is refused
    // without writing half of it.
    requireWritableRecord(image, tradeOffset, layout);
    for (const ByteWrite& write : writes) image.writeByte(write.offset, write.value);
}

void writeTrade(RomImage& image, Offset tradeOffset, const RecordLayout& layout,
                std::optional<std::uint8_t> given,
                std::optional<std::uint8_t> offered,
                const std::optional<NicknameCodes>& nickname,
                std::optional<std::uint8_t> dialog)
{
    // The writes are built first, so codes of the wrong length throw before the image is checked
    // or changed.
    writeRecordBytes(image, tradeOffset, layout, tradeWrites(tradeOffset, layout, given, offered, nickname, dialog));
}

} // namespace rom
