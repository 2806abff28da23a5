/*
 * Checks how trades are located, read and rewritten in an image. A row in a game's location list
 * leads to a record's offset, and that offset feeds both the species reader and the writer. They
 * share one record shape: given species at +0, offered species at +1, dialog byte at +2 and ten
 * name codes from +3 to +12. The write cases keep a copy of the image from before the call and
 * compare against it, so a byte changed outside the intended ones fails them.
 */
#include "core/TradeRecords.h"
#include "files/FileError.h"
#include "tests/support/TestImages.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace testimages;
using rom::Game;

namespace {

const rom::Release& red() { return rom::englishRelease(Game::Red); }
const rom::Release& yellow() { return rom::englishRelease(Game::Yellow); }
const rom::RecordLayout& western() { return red().layout; }
// Ten different codes, as many as the western name holds, so a name written one byte off or out of
// order shows at once.
const rom::NicknameCodes kTenCodes{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89};

struct Row {
    const char* name;
    rom::Offset offset;
};

// Rows stand in list order, not offset order. Records lie 14 bytes apart, which gives ten places
// from 0x71B7B to 0x71BF9; the one at 0x71B97 has no row.
const std::vector<Row> kRedBlue{
    {"Route 2", 0x71B89}, {"Cerulean City", 0x71BCF}, {"Route 5", 0x71BF9},
    {"Vermillion City", 0x71BB3}, {"Route 11", 0x71B7B}, {"Route 18", 0x71BC1},
    {"Cinnabar Island (1)", 0x71BDD}, {"Cinnabar Island (2)", 0x71BEB}, {"Cinnabar Island (3)", 0x71BA5},
};
// Same spacing, from 0x71C1D to 0x71C9B, but the places at 0x71C39, 0x71C55 and 0x71C71 have no
// row. A row number therefore means a different trade here than in Red and Blue.
const std::vector<Row> kYellow{
    {"Route 2", 0x71C2B}, {"Route 5", 0x71C9B}, {"Route 11", 0x71C1D}, {"Route 18", 0x71C63},
    {"Cinnabar Island (1)", 0x71C7F}, {"Cinnabar Island (2)", 0x71C8D}, {"Cinnabar Island (3)", 0x71C47},
};

} // namespace

TEST(TradeRecords, EachGameListsItsLocationsInOrder)
{
    // Red and Blue are held to the same table, offsets included.
    for (const auto& [game, rows] : {std::pair{Game::Red, kRedBlue}, std::pair{Game::Blue, kRedBlue},
                                     std::pair{Game::Yellow, kYellow}}) {
        SCOPED_TRACE(rom::gameName(game));
        const auto names = rom::locationNames(game);
        ASSERT_EQ(names.size(), rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            EXPECT_EQ(names[row], rows[row].name);
            // The last argument is what comes back for a row outside the list. No row has offset
            // 0, so a listed row that wrongly fell through would show.
            EXPECT_EQ(rom::selectLocation(rom::englishRelease(game), static_cast<int>(row), 0), rows[row].offset);
        }
    }
}

TEST(TradeRecords, ARowOutsideTheListKeepsTheOffset)
{
    // Valid rows are 0 to 8 here and 0 to 6 in Yellow, so 9 and 7 are the first ones past the end,
    // and -1 is the one before the start.
    EXPECT_EQ(rom::selectLocation(red(), -1, 0x1234), 0x1234);
    EXPECT_EQ(rom::selectLocation(red(), 9, 0x1234), 0x1234);
    EXPECT_EQ(rom::selectLocation(yellow(), 7, 0x71B89), 0x71B89);
}

TEST(TradeRecords, ReadsBothSpeciesBytes)
{
    auto image = makeImage('R');
    image.writeByte(0x71B89, 0x99);
    image.writeByte(0x71B8A, 0x15);
    const auto species = rom::readTradeSpecies(image, 0x71B89);
    EXPECT_EQ(species.given, 0x99);
    EXPECT_EQ(species.offered, 0x15);

    // An image of 0x71B8A bytes ends with the byte at 0x71B89: the first species is there and the
    // second is not. Each is reported by itself, so one missing byte does not hide the other.
    const auto past = rom::readTradeSpecies(makeImage('R', 0x71B8A), 0x71B89);
    // The filler byte at an offset is offset * 7 + 3 cut to eight bits; here that is 0xC2.
    EXPECT_EQ(past.given, std::uint8_t(0x71B89 * 7 + 3));
    EXPECT_EQ(past.offered, std::nullopt);
}

TEST(TradeRecords, WriteTradeTouchesOnlyTheSpeciesAndNicknameBytes)
{
    const auto before = makeImage('Y');
    auto image = before;
    const rom::Offset offset = 0x71C1D;
    const rom::NicknameCodes& nickname = kTenCodes;

    rom::writeTrade(image, offset, western(), 0x15, 0x99, nickname);

    for (rom::Offset at = 0; at < image.size(); ++at) {
        // Bytes before the record match none of the three cases, and neither do +2 and +13, so all
        // of them must equal the copy. That covers the dialog byte, for which no value was passed.
        const rom::Offset relative = at - offset;
        if (relative == 0) EXPECT_EQ(image.readByte(at), 0x15);
        else if (relative == 1) EXPECT_EQ(image.readByte(at), 0x99);
        else if (relative >= 3 && relative <= 12) EXPECT_EQ(image.readByte(at), nickname[relative - 3]);
        else if (image.readByte(at) != before.readByte(at)) FAIL() << "byte " << at << " changed";
    }
}

TEST(TradeRecords, WhatIsLeftEmptyKeepsItsStoredBytes)
{
    const auto before = makeImage('R');
    auto image = before;
    rom::writeTrade(image, 0x71B89, western(), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(), before.bytes().begin(), before.bytes().end()));

    // Three writes build on each other: nothing, then the offered species and name, then the given
    // species alone. The last must leave what the second one wrote.
    const auto stored = rom::readTradeSpecies(image, 0x71B89);
    rom::writeTrade(image, 0x71B89, western(), std::nullopt, 0x15, kTenCodes);
    EXPECT_EQ(image.readByte(0x71B89), stored.given);
    EXPECT_EQ(image.readByte(0x71B8A), 0x15);
    rom::writeTrade(image, 0x71B89, western(), 0x99, std::nullopt, std::nullopt);
    EXPECT_EQ(image.readByte(0x71B89), 0x99);
    EXPECT_EQ(image.readByte(0x71B8A), 0x15);
    EXPECT_EQ(image.readByte(0x71B89 + rom::kNicknameByte), 0x80);
}

// The one list of a trade's bytes that TradeEdit and writeTrade both write.
TEST(TradeRecords, ATradesPartsBecomeItsBytesInImageOrder)
{
    using W = rom::ByteWrite;
    const rom::Offset at = 0x71B89;
    EXPECT_EQ(rom::tradeWrites(at, western(), std::nullopt, std::nullopt, std::nullopt), std::vector<W>{});
    EXPECT_EQ(rom::tradeWrites(at, western(), 0x15, std::nullopt, std::nullopt), (std::vector<W>{{at, 0x15}}));
    EXPECT_EQ(rom::tradeWrites(at, western(), std::nullopt, 0x99, std::nullopt), (std::vector<W>{{at + 1, 0x99}}));
    std::vector<W> whole{{at, 0x15}, {at + 1, 0x99}};
    for (std::size_t i = 0; i < kTenCodes.size(); ++i) whole.push_back({at + 3 + rom::Offset(i), kTenCodes[i]});
    EXPECT_EQ(rom::tradeWrites(at, western(), 0x15, 0x99, kTenCodes), whole);
    // The dialog byte lies at +2, between the species and the name, so it belongs at index 2 and
    // not at the end, although it is the last argument.
    whole.insert(whole.begin() + 2, W{at + 2, 0x01});
    EXPECT_EQ(rom::tradeWrites(at, western(), 0x15, 0x99, kTenCodes, 0x01), whole);
    EXPECT_EQ(rom::tradeWrites(at, western(), std::nullopt, std::nullopt, std::nullopt, 0x02),
              (std::vector<W>{{at + 2, 0x02}}));
    // Nine codes are one short of the layout's ten; a short name is refused, not padded.
    EXPECT_THROW(rom::tradeWrites(at, western(), 1, 2, rom::NicknameCodes(9, 0x80)), std::invalid_argument);
}

TEST(TradeRecords, NameCodesMustFillTheLayoutsName)
{
    auto image = makeImage('R');
    const auto before = image;
    EXPECT_THROW(rom::writeTrade(image, 0x71B89, western(), 1, 2, rom::NicknameCodes(11, 0x80)),
                 std::invalid_argument);
    // The stored species differ from 1 and 2, so this also shows that the length is checked before
    // the species are written.
    EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(), before.bytes().begin(), before.bytes().end()));
}

TEST(TradeRecords, ARecordPastTheEndIsRefusedWithoutWritingAnyOfIt)
{
    // The image ends inside the nickname: +0 ... +11 exist, +12 does not.
    const auto before = makeImage('R', 0x71B89 + 12);
    auto image = before;
    EXPECT_THROW(rom::writeTrade(image, 0x71B89, western(), 1, 2, kTenCodes), rom::OutsideImageError);
    // The image must not grow to make room for the record either.
    EXPECT_EQ(image.size(), before.size());
    EXPECT_TRUE(std::equal(image.bytes().begin(), image.bytes().end(), before.bytes().begin(), before.bytes().end()));
}

TEST(TradeRecords, ATruncatedImageDoesNotHoldEveryRecord)
{
    // The record with the highest offset decides, not the last row of the list: Route 5 is third
    // in Red's list and second in Yellow's.
    const rom::Offset redEnd = 0x71BF9 + western().recordSize;   // Route 5, the last record
    const rom::Offset yellowEnd = 0x71C9B + western().recordSize; // Route 5 again
    EXPECT_TRUE(rom::holdsEveryTradeRecord(makeImage('R', redEnd), red()));
    EXPECT_FALSE(rom::holdsEveryTradeRecord(makeImage('R', redEnd - 1), red()));
    EXPECT_TRUE(rom::holdsEveryTradeRecord(makeImage('Y', yellowEnd), yellow()));
    EXPECT_FALSE(rom::holdsEveryTradeRecord(makeImage('Y', yellowEnd - 1), yellow()));
    // Just long enough to include the identification byte, so an image can be recognisable and
    // still hold no trade.
    EXPECT_FALSE(rom::holdsEveryTradeRecord(makeImage('Y', rom::kIdentificationByte + 1), yellow()));
}
