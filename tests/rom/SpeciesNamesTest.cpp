// Species names read from a names table built here, in each character set,
// with the expected text from tests/data/charsets.md.
#include "core/SpeciesNames.h"
#include "tests/support/GameFacts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Name {
    std::uint8_t code;
    std::vector<std::uint8_t> codes; // without padding
    std::string text;
};

struct Case {
    std::string release;
    std::vector<Name> names;
    std::string filler = "A"; // what 0x80 reads as
};

std::vector<Case> cases()
{
    return {
        {"en red 1.0",
         {{0x15, {0x8C, 0x84, 0x96}, "MEW"},
          {0x03, {0x8D, 0x88, 0x83, 0x8E, 0x91, 0x80, 0x8D, 0xEF}, "NIDORAN\u2642"},
          {0x40, {0x85, 0x80, 0x91, 0x85, 0x84, 0x93, 0x82, 0x87, 0xBB}, "FARFETCH'd"},
          // A name that fills its field has no terminator.
          {0x7D, {0x81, 0x94, 0x93, 0x93, 0x84, 0x91, 0x85, 0x91, 0x84, 0x84}, "BUTTERFREE"},
          {0xBD, {0x8F, 0x8E, 0x8A, 0xBA, 0x7F, 0xF7}, "POK\u00e9 1"}}},
        {"de blue 1.0",
         {{0x01, {0xC0, 0xC1, 0xC2, 0xBE, 0xBC, 0xF5}, "\u00c4\u00d6\u00dc\u00df\u00e9\u2640"},
          {0xBD, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xC9}, "ABCDEFGHI\u00f4"}}},
        {"it blue 1.0",
         {{0x02, {0xCA, 0x80, 0xCA, 0xBF, 0xE4, 0xCE, 0xE5}, "\u00d1A\u00d1\u00c1\u00bf\u00da\u00a1"},
          {0x15, {0x8C, 0x84, 0x96}, "MEW"}}},
        {"jp blue 1.0",
         {{0x99, {0x9B, 0x8B, 0x06, 0x0F, 0x97}, "フシギダネ"},
          {0x15, {0x9E, 0xAE, 0x82}, "ミュウ"},
          // The code へ and ヘ share reads as its neighbours' script.
          {0x1D, {0xCD, 0xA5, 0x87, 0xA8, 0x8C}, "ヘラクロス"},
          {0x1E, {0xCD, 0xC3}, "へて"}},
         "ア"},
    };
}

// A names table of the release's field length at `at`, with `names` and
// every other field code 0x80.
std::vector<std::uint8_t> imageWithNames(const facts::GameDataFacts& data, rom::Offset at,
                                         const std::vector<Name>& names)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(at + data.monsterNameLength * data.monsterNamesCount + 64),
                                    0x50);
    for (int code = 1; code <= data.monsterNamesCount; ++code) {
        bytes[static_cast<std::size_t>(at + (code - 1) * data.monsterNameLength)] = 0x80;
    }
    for (const Name& name : names) {
        const auto field = static_cast<std::size_t>(at + (name.code - 1) * data.monsterNameLength);
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(field), data.monsterNameLength, 0x50);
        std::copy(name.codes.begin(), name.codes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(field));
    }
    return bytes;
}

// The release's table where the release keeps it; the tables of releases
// whose offset is not known are found by a search.
rom::GameTables tablesOf(const rom::RomImage& image, const std::string& label)
{
    return rom::findGameTables(image, facts::release(label));
}

} // namespace

TEST(SpeciesNames, NamesReadInEveryCharacterSet)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.release);
        const facts::GameDataFacts& data = facts::gameData(facts::find(c.release));
        const rom::Offset at = data.monsterNames.value_or(0x1C500);
        const rom::RomImage image(imageWithNames(data, at, c.names));
        const rom::GameTables tables = tablesOf(image, c.release);
        ASSERT_EQ(tables.monsterNames, at);
        for (const Name& name : c.names) {
            const auto codes = rom::speciesNameCodes(image, tables, name.code);
            ASSERT_TRUE(codes) << int(name.code);
            EXPECT_EQ(*codes, name.codes);
            EXPECT_EQ(rom::speciesName(image, tables, name.code).value(), name.text);
        }
        // Every other field reads 0x80, up to the last.
        EXPECT_EQ(rom::speciesName(image, tables, 0xA0).value(), c.filler);
        EXPECT_EQ(rom::speciesName(image, tables, static_cast<std::uint8_t>(data.monsterNamesCount)).value(), c.filler);
        EXPECT_EQ(rom::speciesName(image, tables, 0).problem(), rom::ReadProblem::NoSuchSpecies);
        EXPECT_EQ(rom::speciesName(image, tables, static_cast<std::uint8_t>(data.monsterNamesCount + 1)).problem(),
                  rom::ReadProblem::NoSuchSpecies);
    }
}

TEST(SpeciesNames, ATableThatLeavesTheImageGivesNoName)
{
    const facts::GameDataFacts& data = facts::gameData(facts::find("en red 1.0"));
    auto bytes = imageWithNames(data, *data.monsterNames, {});
    // The image ends inside the last field.
    bytes.resize(static_cast<std::size_t>(*data.monsterNames + data.monsterNameLength * data.monsterNamesCount - 1));
    const rom::RomImage image(bytes);
    const rom::GameTables tables = tablesOf(image, "en red 1.0");
    EXPECT_TRUE(rom::speciesName(image, tables, static_cast<std::uint8_t>(data.monsterNamesCount - 1)));
    EXPECT_EQ(rom::speciesName(image, tables, static_cast<std::uint8_t>(data.monsterNamesCount)).problem(),
              rom::ReadProblem::OutsideImage);
}

TEST(SpeciesNames, ATableTheReleaseDoesNotPlaceAndTheImageDoesNotHoldGivesNoName)
{
    const facts::GameDataFacts& data = facts::gameData(facts::find("it red 1.0"));
    ASSERT_FALSE(data.monsterNames);
    // Mew's field says "MEW" but another field is no name: no table.
    auto bytes = imageWithNames(data, 0x1C500, {{0x15, {0x8C, 0x84, 0x96}, "MEW"}});
    bytes[0x1C500 + 10 * 100] = 0x00;
    const rom::RomImage image(bytes);
    const rom::GameTables tables = tablesOf(image, "it red 1.0");
    EXPECT_FALSE(tables.monsterNames);
    EXPECT_EQ(rom::speciesName(image, tables, 0x15).problem(), rom::ReadProblem::TableNotFound);
}
