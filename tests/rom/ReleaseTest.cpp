#include "NicknameCodec.h"
#include "ReleaseFacts.h"
#include "SpeciesTable.h"
#include "TestImages.h"
#include "TradeRecords.h"

#include <gtest/gtest.h>

using rom::Language;

namespace {

bool isWestern(const facts::ReleaseFacts& release) { return release.language != "jp"; }

// Spanish and Italian Yellow are known by their headers only: the facts hold
// no records of theirs.
bool hasWesternTable(const facts::ReleaseFacts& release) { return isWestern(release) && !release.records.empty(); }

const rom::Release& identified(const std::vector<std::uint8_t>& bytes)
{
    const rom::Release* release = rom::identifyRelease(rom::RomImage(bytes));
    if (!release) throw std::runtime_error("no release identified");
    return *release;
}

void expectSame(const rom::Release& release, const facts::ReleaseFacts& expected)
{
    EXPECT_EQ(release.language, facts::language(expected));
    EXPECT_EQ(release.game, facts::game(expected));
    EXPECT_EQ(release.revision, expected.revision);
    EXPECT_EQ(release.tableOffset, expected.tableOffset);
}

} // namespace

TEST(Release, EveryReleaseIsNamedByItsHeader)
{
    for (const auto& expected : facts::releases()) {
        SCOPED_TRACE(facts::label(expected));
        expectSame(identified(facts::makeImage(expected)), expected);
    }
}

TEST(Release, TheNameShowsTheLanguageOfEveryReleaseButEnglish)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"en red 1.0", "Pok\u00e9mon Red"},           {"en yellow 1.0", "Pok\u00e9mon Yellow"},
        {"fr red 1.0", "Pok\u00e9mon Red (French)"},  {"de yellow 1.0", "Pok\u00e9mon Yellow (German)"},
        {"es blue 1.0", "Pok\u00e9mon Blue (Spanish)"}, {"it red 1.0", "Pok\u00e9mon Red (Italian)"},
        {"jp green 1.1", "Pok\u00e9mon Green (Japanese)"},
    };
    for (const auto& expected : facts::releases()) {
        for (const auto& [label, name] : cases) {
            if (facts::label(expected) == label) {
                EXPECT_EQ(rom::releaseName(identified(facts::makeImage(expected))), name);
            }
        }
    }
}

TEST(Release, AModifiedEuropeanGameIsFoundByItsTable)
{
    for (const auto& expected : facts::releases()) {
        if (!hasWesternTable(expected) || expected.language == "en") continue;
        SCOPED_TRACE(facts::label(expected));
        auto bytes = facts::makeImage(expected);
        bytes[rom::kGlobalChecksumByte] ^= 0xFF; // another checksum, as after any edit of the game
        bytes[rom::kTitleByte + 15] ^= 0x80; // and another colour flag, so no title matches
        expectSame(identified(bytes), expected);
    }
}

TEST(Release, AEuropeanGameEditedHereIsStillFoundByItsTable)
{
    for (const auto& expected : facts::releases()) {
        if (!hasWesternTable(expected) || expected.language == "en") continue;
        SCOPED_TRACE(facts::label(expected));
        auto bytes = facts::makeImage(expected);
        bytes[rom::kGlobalChecksumByte] ^= 0xFF;
        rom::RomImage image(bytes);
        const rom::Release& release = identified(bytes);
        // Every trade given "Missingno." and a name that fills the box.
        const rom::NicknameCodes tenLetters(10, 0x80);
        for (int row = 0; row < static_cast<int>(rom::tradeLocations(release.game).size()); ++row) {
            rom::writeTrade(image, rom::selectLocation(release, row, 0), release.layout, 0x00, 0x00, tenLetters);
        }
        expectSame(identified({image.bytes().begin(), image.bytes().end()}), expected);
    }
}

TEST(Release, AModifiedJapaneseGameIsJapaneseByItsTitle)
{
    for (const auto& expected : facts::releases()) {
        if (isWestern(expected)) continue;
        SCOPED_TRACE(facts::label(expected));
        auto bytes = facts::makeImage(expected);
        bytes[rom::kGlobalChecksumByte] ^= 0xFF;
        const rom::Release& release = identified(bytes);
        EXPECT_EQ(release.language, Language::Japanese);
        EXPECT_EQ(release.game, facts::game(expected));
        EXPECT_EQ(release.tableOffset, expected.tableOffset);
        bytes[rom::kVersionByte] = 0x7E; // a version no release has: still that game's table
        EXPECT_EQ(identified(bytes).tableOffset, expected.tableOffset);
    }
}

TEST(Release, EveryOtherImageKeepsTheEnglishRuleOfTheLetter)
{
    using testimages::makeBytes;
    auto zeros = std::vector<std::uint8_t>(testimages::kOneMiB, 0);
    zeros[rom::kIdentificationByte] = 'Y';
    const std::pair<std::vector<std::uint8_t>, const rom::Release*> cases[] = {
        {makeBytes('R'), &rom::englishRelease(rom::Game::Red)},
        {makeBytes('B'), &rom::englishRelease(rom::Game::Blue)},
        {makeBytes('Y'), &rom::englishRelease(rom::Game::Yellow)},
        {zeros, &rom::englishRelease(rom::Game::Yellow)},
        {makeBytes('r'), nullptr},
        {makeBytes('G'), nullptr},
        {makeBytes('Y', rom::kIdentificationByte + 1), &rom::englishRelease(rom::Game::Yellow)},
        {makeBytes('Y', rom::kIdentificationByte), nullptr},
    };
    for (const auto& [bytes, release] : cases) {
        EXPECT_EQ(rom::identifyRelease(rom::RomImage(bytes)), release);
    }
    // A modified English game keeps its well-formed table at the English offset.
    for (const auto& expected : facts::releases()) {
        if (expected.language != "en") continue;
        auto bytes = facts::makeImage(expected);
        bytes[rom::kGlobalChecksumByte] ^= 0xFF;
        expectSame(identified(bytes), expected);
    }
}

TEST(Release, EveryWesternTableIsWellFormedAtItsOwnOffsetOnly)
{
    for (const auto& expected : facts::releases()) {
        if (!hasWesternTable(expected)) continue;
        SCOPED_TRACE(facts::label(expected));
        const rom::RomImage image(facts::makeImage(expected));
        const rom::Release& release = identified(facts::makeImage(expected));
        EXPECT_TRUE(rom::isWellFormedTradeTable(image, expected.tableOffset, release.layout));
        for (const rom::Release& other : rom::knownReleases()) {
            if (other.game != release.game || other.tableOffset == expected.tableOffset) continue;
            EXPECT_FALSE(rom::isWellFormedTradeTable(image, other.tableOffset, other.layout))
                << "table at " << std::hex << other.tableOffset;
        }
    }
}

TEST(Release, EveryReleaseShowsItsOwnTradesAtEveryLocation)
{
    for (const auto& expected : facts::releases()) {
        if (expected.records.empty()) continue;
        SCOPED_TRACE(facts::label(expected));
        const rom::RomImage image(facts::makeImage(expected));
        const rom::Release& release = identified(facts::makeImage(expected));
        const auto locations = rom::tradeLocations(release.game);
        for (int row = 0; row < static_cast<int>(locations.size()); ++row) {
            const rom::Offset offset = rom::selectLocation(release, row, 0);
            const auto& record = expected.records.at(static_cast<std::size_t>(locations[row].slot));
            ASSERT_EQ(offset, record.offset);
            const auto species = rom::readTradeSpecies(image, offset);
            EXPECT_EQ(rom::codeToSpeciesIndex(*species.given), facts::dexNumber(record.give));
            EXPECT_EQ(rom::codeToSpeciesIndex(*species.offered), facts::dexNumber(record.get));
            EXPECT_EQ(rom::readNickname(image, release, offset), record.name);
        }
    }
}
