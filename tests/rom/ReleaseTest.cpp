#include "core/NicknameCodec.h"
#include "core/SpeciesTable.h"
#include "core/TradeRecords.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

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

// A release's image as hacks and randomizers leave it: its header kept or its
// checksum changed, some records given species of any value, names replaced
// by other names of the game. Changed in place: copying an image per case
// would cost more than identifying it.
struct Modified {
    rom::RomImage image;
    const facts::ReleaseFacts* release;

    rom::Offset record(int slot) const { return release->records.at(std::size_t(slot)).offset; }
    void changeChecksum() { image.writeByte(rom::kGlobalChecksumByte, ~*image.readByte(rom::kGlobalChecksumByte)); }
    void setSpecies(int slot, std::uint8_t given, std::uint8_t offered)
    {
        image.writeByte(record(slot) + rom::kGivenSpeciesByte, given);
        image.writeByte(record(slot) + rom::kOfferedSpeciesByte, offered);
    }
    void restoreSpecies(int slot)
    {
        const auto& stored = release->records.at(std::size_t(slot)).bytes;
        setSpecies(slot, stored[rom::kGivenSpeciesByte], stored[rom::kOfferedSpeciesByte]);
    }
    // The name field of `slot` (the rest of its record) takes the stored
    // name of `from`.
    void copyName(int from, int slot)
    {
        const auto& source = release->records.at(std::size_t(from)).bytes;
        for (std::size_t i = rom::kNicknameByte; i < source.size(); ++i) {
            image.writeByte(record(slot) + rom::Offset(i), source[i]);
        }
    }
};

enum class Names { Kept, Rotated, AllTheLongest };

Modified modified(const facts::ReleaseFacts& release, bool checksumChanged, Names names)
{
    Modified modified{rom::RomImage(facts::makeImage(release)), &release};
    if (checksumChanged) modified.changeChecksum();
    const int slots = static_cast<int>(release.records.size());
    int longest = 0;
    for (int slot = 0; slot < slots; ++slot) {
        if (release.records[std::size_t(slot)].name.size() > release.records[std::size_t(longest)].name.size()) {
            longest = slot;
        }
    }
    for (int slot = 0; slot < slots; ++slot) {
        if (names == Names::Rotated) modified.copyName((slot + 1) % slots, slot);
        if (names == Names::AllTheLongest) modified.copyName(longest, slot);
    }
    return modified;
}

bool isIdentifiedAs(const rom::RomImage& image, const facts::ReleaseFacts& expected)
{
    const rom::Release* release = rom::identifyRelease(image);
    return release && release->language == facts::language(expected) && release->game == facts::game(expected) &&
           release->revision == expected.revision && release->tableOffset == expected.tableOffset;
}

bool isIdentifiedAs(const std::vector<std::uint8_t>& bytes, const facts::ReleaseFacts& expected)
{
    return isIdentifiedAs(rom::RomImage(bytes), expected);
}

TEST(Release, AModifiedReleaseIsStillItself)
{
    // Species values a table seldom holds: none, the terminator, the end of
    // the codes, and codes with no row.
    constexpr std::uint8_t kOddValues[] = {0x00, 0x1F, 0x50, 0x7F, 0xBF, 0xFF};
    for (const auto& expected : facts::releases()) {
        if (expected.records.empty()) continue;
        for (const bool checksumChanged : {false, true}) {
            for (const Names names : {Names::Kept, Names::Rotated, Names::AllTheLongest}) {
                SCOPED_TRACE(facts::label(expected) + (checksumChanged ? ", checksum changed" : "") + ", names " +
                             std::to_string(int(names)));
                Modified image = modified(expected, checksumChanged, names);
                ASSERT_TRUE(isIdentifiedAs(image.image, expected));
                // One record with every value, then two records with the odd ones.
                for (int slot = 0; slot < rom::kTradeSlots; ++slot) {
                    for (int value = 0; value <= 0xFF; ++value) {
                        image.setSpecies(slot, std::uint8_t(value), std::uint8_t(value * 37 + 11));
                        ASSERT_TRUE(isIdentifiedAs(image.image, expected)) << "slot " << slot << ", value " << value;
                    }
                    image.restoreSpecies(slot);
                }
                for (int first = 0; first < rom::kTradeSlots; ++first) {
                    for (int second = first + 1; second < rom::kTradeSlots; ++second) {
                        for (const std::uint8_t odd : kOddValues) {
                            image.setSpecies(first, odd, odd);
                            image.setSpecies(second, odd, std::uint8_t(~odd));
                            ASSERT_TRUE(isIdentifiedAs(image.image, expected))
                                << "slots " << first << " and " << second << ", value " << int(odd);
                        }
                        image.restoreSpecies(first);
                        image.restoreSpecies(second);
                    }
                }
            }
        }
    }
}

// The whole title names a release: with its last byte changed the header is
// no release's, so an image that holds no table is the release of its letter
// (or of its Japanese title); with the table, the table names it again.
TEST(Release, ATitleChangedInItsLastByteIsNotTheRelease)
{
    for (const auto& expected : facts::releases()) {
        SCOPED_TRACE(facts::label(expected));
        facts::ReleaseFacts headerOnly = expected;
        headerOnly.records.clear();
        auto bytes = facts::makeImage(headerOnly);
        bytes[rom::kTitleByte + 15] ^= 0x40;
        const rom::Release* release = rom::identifyRelease(rom::RomImage(bytes));
        if (isWestern(expected)) {
            EXPECT_EQ(release, &rom::englishRelease(facts::game(expected)));
        } else {
            ASSERT_NE(release, nullptr);
            EXPECT_EQ(release->language, Language::Japanese);
        }
        if (expected.records.empty()) continue;
        auto withTable = facts::makeImage(expected);
        withTable[rom::kTitleByte + 15] ^= 0x40;
        EXPECT_TRUE(isIdentifiedAs(withTable, expected));
    }
}

// As hacks that add a species leave it: a modified French Red whose Cerulean
// City trade gives species 0x1F is French, and an English-layout image whose
// zero-filled header carries the Japanese title is English.
TEST(Release, OneOddTradeOrAJapaneseLookingHeaderDoesNotMoveTheTable)
{
    const facts::ReleaseFacts* french = nullptr;
    for (const auto& release : facts::releases()) {
        if (facts::label(release) == "fr red 1.0") french = &release;
    }
    ASSERT_NE(french, nullptr);
    Modified image{rom::RomImage(facts::makeImage(*french)), french};
    image.changeChecksum();
    for (const auto& record : french->records) {
        if (record.give == "POLIWHIRL" || record.get == "JYNX") image.setSpecies(record.slot, 0x1F, 0x1F);
    }
    EXPECT_TRUE(isIdentifiedAs(image.image, *french));

    for (const rom::Game game : {rom::Game::Red, rom::Game::Blue, rom::Game::Yellow}) {
        const rom::Release& english = rom::englishRelease(game);
        auto bytes = testimages::makeBytes('\0', testimages::kOneMiB);
        std::fill(bytes.begin() + rom::kTitleByte, bytes.begin() + rom::kGlobalChecksumByte + 2, 0);
        const std::string title = "POKEMON " + std::string(game == rom::Game::Red    ? "RED"
                                                           : game == rom::Game::Blue ? "BLUE"
                                                                                     : "YELLOW");
        std::copy(title.begin(), title.end(), bytes.begin() + rom::kTitleByte);
        rom::RomImage withTrades(bytes);
        const rom::NicknameCodes name{0x80, 0x81, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50};
        for (const auto& location : rom::tradeLocations(game)) {
            rom::writeTrade(withTrades, rom::recordOffset(english, location), english.layout, 0x1F, 0x99, name);
        }
        for (int slot = 0; slot < rom::kTradeSlots; ++slot) {
            withTrades.writeByte(english.tableOffset + slot * english.layout.recordSize + rom::kDialogByte, 0);
        }
        EXPECT_EQ(rom::identifyRelease(withTrades), &english) << title;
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

TEST(Release, EveryTableIsMostPlausibleAtItsOwnOffset)
{
    for (const auto& expected : facts::releases()) {
        if (expected.records.empty()) continue;
        SCOPED_TRACE(facts::label(expected));
        const rom::RomImage image(facts::makeImage(expected));
        const rom::Release& release = identified(facts::makeImage(expected));
        const int own = rom::tablePlausibility(image, release);
        EXPECT_EQ(own, rom::kTradeSlots * (2 * rom::kSpeciesPoints + rom::kDialogPoints + rom::kNamePoints));
        for (const rom::Release& other : rom::knownReleases()) {
            if (other.tableOffset == release.tableOffset) continue;
            EXPECT_LT(rom::tablePlausibility(image, other), own) << "table at " << std::hex << other.tableOffset;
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

namespace {

// A species code that no row of the species lists has.
constexpr std::uint8_t kNoRow = 0xFF;
// What one record counts for when every part of it is plausible.
constexpr int kRecordPoints = 2 * rom::kSpeciesPoints + rom::kDialogPoints + rom::kNamePoints;

// The record at `record` made worth nothing: species no row has, a dialog
// byte naming no set, a name that ends before its first character.
void spoilRecord(std::vector<std::uint8_t>& bytes, rom::Offset record)
{
    bytes[record + rom::kGivenSpeciesByte] = kNoRow;
    bytes[record + rom::kOfferedSpeciesByte] = kNoRow;
    bytes[record + rom::kDialogByte] = 0xFF;
    bytes[record + rom::kNicknameByte] = rom::kTerminator;
}

void copyRecords(std::vector<std::uint8_t>& bytes, const facts::ReleaseFacts& from)
{
    for (const auto& record : from.records) {
        std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + record.offset);
    }
}

} // namespace

// A Japanese title counts for one whole record beside the English table of
// its letter: a table one record less plausible than the English one still
// makes the image the title's release (the first candidate wins the tie),
// one point less than that and the English table names it.
TEST(Release, TheTitleCountsForExactlyOneRecord)
{
    ASSERT_FALSE(rom::codeToSpeciesIndex(kNoRow));
    const facts::ReleaseFacts& japanese = facts::find("jp red 1.0");
    const facts::ReleaseFacts& english = facts::find("en red 1.0");
    struct Case {
        int spoiledRecords;  // of the Japanese table, from slot 0
        bool spoiledSpecies; // and one species byte of its last record
        Language identified;
    };
    const Case cases[] = {
        {0, false, Language::Japanese},
        {1, false, Language::Japanese},
        {1, true, Language::English},
        {2, false, Language::English},
    };
    for (const auto& [spoiledRecords, spoiledSpecies, identifiedAs] : cases) {
        SCOPED_TRACE(std::to_string(spoiledRecords) + " records spoiled" + (spoiledSpecies ? " and a species" : ""));
        auto bytes = facts::makeImage(japanese);
        bytes[rom::kGlobalChecksumByte] ^= 0xFF; // no header matches: the tables decide
        copyRecords(bytes, english);
        for (int slot = 0; slot < spoiledRecords; ++slot) {
            spoilRecord(bytes, japanese.records.at(std::size_t(slot)).offset);
        }
        if (spoiledSpecies) bytes[japanese.records.back().offset + rom::kGivenSpeciesByte] = kNoRow;
        const rom::RomImage image(bytes);
        // The plausibility the case is built on.
        ASSERT_EQ(rom::tablePlausibility(image, facts::release(english)), rom::kTradeSlots * kRecordPoints);
        ASSERT_EQ(rom::tablePlausibility(image, facts::release(japanese)),
                  (rom::kTradeSlots - spoiledRecords) * kRecordPoints - (spoiledSpecies ? rom::kSpeciesPoints : 0));
        const rom::Release* release = rom::identifyRelease(image);
        ASSERT_NE(release, nullptr);
        EXPECT_EQ(rom::languageName(release->language), rom::languageName(identifiedAs));
        EXPECT_EQ(release->game, rom::Game::Red);
    }

    // French and German Yellow read each other's tables one record apart: a
    // French Yellow whose first record is spoiled, with a plausible record
    // after its table, reads one record better as German, and its title
    // keeps it French.
    const facts::ReleaseFacts& french = facts::find("fr yellow 1.0");
    const facts::ReleaseFacts& german = facts::find("de yellow 1.0");
    const rom::Offset recordSize = facts::release(french).layout.recordSize;
    ASSERT_EQ(german.tableOffset, french.tableOffset + recordSize);
    auto bytes = facts::makeImage(french);
    bytes[rom::kGlobalChecksumByte] ^= 0xFF;
    spoilRecord(bytes, french.records.front().offset);
    const rom::Offset afterTable = french.tableOffset + rom::kTradeSlots * recordSize;
    std::copy(french.records.front().bytes.begin(), french.records.front().bytes.end(), bytes.begin() + afterTable);
    const rom::RomImage image(bytes);
    ASSERT_EQ(rom::tablePlausibility(image, facts::release(german)),
              rom::tablePlausibility(image, facts::release(french)) + kRecordPoints);
    EXPECT_TRUE(isIdentifiedAs(image, french));
}

// A name that ends before its first character is no name: a table of
// plausible species and dialog bytes whose names are all empty is no trade
// table, and with one name left it counts that name alone.
TEST(Release, EmptyNamesCountForNothing)
{
    for (const auto& expected : facts::releases()) {
        if (expected.records.empty()) continue;
        SCOPED_TRACE(facts::label(expected));
        const rom::Release& release = facts::release(expected);
        auto bytes = facts::makeImage(expected);
        for (const auto& record : expected.records) bytes[record.offset + rom::kNicknameByte] = rom::kTerminator;
        EXPECT_EQ(rom::tablePlausibility(rom::RomImage(bytes), release), 0);
        const auto& kept = expected.records.at(3);
        bytes[kept.offset + rom::kNicknameByte] = kept.bytes[rom::kNicknameByte];
        EXPECT_EQ(rom::tablePlausibility(rom::RomImage(bytes), release),
                  rom::kTradeSlots * (2 * rom::kSpeciesPoints + rom::kDialogPoints) + rom::kNamePoints);
    }
}

// The dialog byte names one of three sets, 0 to 2: any other value in every
// record costs the table the dialog's points of every record.
TEST(Release, OnlyTheThreeDialogSetsCount)
{
    const std::pair<std::uint8_t, int> cases[] = {
        {0, 0}, {1, 0}, {2, 0},
        {rom::kDialogSets, rom::kDialogPoints}, {4, rom::kDialogPoints}, {0xFF, rom::kDialogPoints},
    };
    for (const auto& expected : facts::releases()) {
        if (expected.records.empty()) continue;
        const rom::Release& release = facts::release(expected);
        for (const auto& [dialog, lost] : cases) {
            SCOPED_TRACE(facts::label(expected) + ", dialog byte " + std::to_string(dialog));
            auto bytes = facts::makeImage(expected);
            for (const auto& record : expected.records) bytes[record.offset + rom::kDialogByte] = dialog;
            EXPECT_EQ(rom::tablePlausibility(rom::RomImage(bytes), release),
                      rom::kTradeSlots * (kRecordPoints - lost));
        }
    }
}
