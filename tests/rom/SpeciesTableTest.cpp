/*
 * Checks the table that joins a row index, a species name and the one-byte code the games store.
 * The lookups in both directions are held to known rows, to each other over the whole table and to
 * the codes in the facts, so a slip in one direction cannot hide behind the other. Row 0 is
 * Missingno. with code 0x00, which makes 152 rows for 151 species. A code without a row gives an
 * empty result, while an index outside the table throws.
 */
#include "core/SpeciesTable.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <set>

TEST(SpeciesTable, KnownRowsJoinNameIndexAndCode)
{
    struct Case {
        int index;
        const char* name;
        std::uint8_t code;
    };
    const Case cases[] = {
        {0, "Missingno.", 0x00}, {1, "Bulbasaur", 0x99}, {29, "Nidoran (f)", 0x0F},
        {32, "Nidoran (m)", 0x03}, {83, "Farfetch'd", 0x40}, {112, "Rhydon", 0x01},
        {122, "Mr. Mime", 0x2A}, {150, "Mewtwo", 0x83}, {151, "Mew", 0x15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rom::speciesTable()[c.index].name, c.name);
        EXPECT_EQ(rom::speciesIndexToCode(c.index), c.code);
        EXPECT_EQ(rom::codeToSpeciesIndex(c.code), c.index);
    }
}

TEST(SpeciesTable, EveryCodeRoundTripsAndNamesOneSpecies)
{
    // The round trip alone does not count the codes; the set drops duplicates, so its size of 152
    // shows that rows 0 to 151 each have their own.
    std::set<std::uint8_t> codes;
    for (int index = 0; index < rom::kSpeciesCount; ++index) {
        const auto code = rom::speciesIndexToCode(index);
        codes.insert(code);
        EXPECT_EQ(rom::codeToSpeciesIndex(code), index);
    }
    EXPECT_EQ(codes.size(), 152u);
}

TEST(SpeciesTable, ACodeWithoutARowNamesNoSpecies)
{
    for (const std::uint8_t code : {0x1F, 0x20, 0x32, 0xBF, 0xFF}) {
        SCOPED_TRACE(int(code));
        EXPECT_EQ(rom::codeToSpeciesIndex(code), std::nullopt);
    }
}

// Checked whole against an independent list of the 151 species' codes.
TEST(SpeciesTable, EverySpeciesHasTheCodeTheGamesStore)
{
    // Without this check, a short or empty list would let the loop pass with little or nothing
    // compared.
    ASSERT_EQ(facts::speciesCodes().size(), 151u);
    for (const auto& [dex, code] : facts::speciesCodes()) {
        SCOPED_TRACE(dex);
        EXPECT_EQ(rom::speciesIndexToCode(dex), code);
    }
}

TEST(SpeciesTable, AnIndexOutsideTheListHasNoCode)
{
    EXPECT_THROW(rom::speciesIndexToCode(-1), std::out_of_range);
    EXPECT_THROW(rom::speciesIndexToCode(152), std::out_of_range);
}

// What every face selects for a stored code: a code the image does not hold
// or no species has selects no row and names nothing.
TEST(SpeciesTable, AStoredCodeSelectsItsSpeciesRowOrNone)
{
    struct Case {
        std::optional<std::uint8_t> code;
        std::optional<int> row;
        std::optional<std::string_view> name;
    };
    const Case cases[] = {
        {0x99, 1, "Bulbasaur"}, {0x15, 151, "Mew"}, {0x00, 0, "Missingno."}, {0x0F, 29, "Nidoran (f)"},
        {0x1F, std::nullopt, std::nullopt}, {0xFF, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // 0x100 lies above every byte value, so the trace of a missing code cannot be mistaken for
        // a stored one.
        SCOPED_TRACE(c.code.value_or(0x100));
        EXPECT_EQ(rom::speciesRowOf(c.code), c.row);
        EXPECT_EQ(rom::speciesNameOf(c.code), c.name);
    }
}
