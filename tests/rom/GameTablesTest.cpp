// Every release end to end: an image built from its facts (gamedata.tsv,
// species.tsv) with a names table, the Pokédex order, base stats with a
// packed front picture for every species, the font and the trader's words
// where the facts put them, read back through the core's tables. Releases
// whose offsets no build gives keep their tables elsewhere and are found by
// a search, past lookalikes ahead of them.
#include "core/FontTiles.h"
#include "core/FrontPicture.h"
#include "core/GameData.h"
#include "core/SpeciesNames.h"
#include "core/TradeRecords.h"
#include "core/TradeTexts.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The layout marks a table that is not in the image with a negative offset, while the core gives
// an empty optional. Offset 0 counts as a real place.
std::optional<rom::Offset> placed(rom::Offset offset)
{
    if (offset < 0) return std::nullopt;
    return offset;
}

// Finds the tables once and then reads everything through them, so a wrong offset shows both in
// the comparison and in what is read. A failed ASSERT leaves only this function: the caller's loop
// goes on with the next release.
void expectEverythingReadsBack(const facts::ReleaseFacts& release, const facts::GameImage& built)
{
    const facts::GameDataFacts& data = facts::gameData(release);
    const rom::RomImage image(built.bytes);
    const rom::GameTables tables = rom::findGameTables(image, facts::release(release));

    EXPECT_EQ(tables.baseStats, placed(built.layout.baseStats));
    EXPECT_EQ(tables.mewBaseStats, placed(built.layout.mewBaseStats));
    EXPECT_EQ(tables.monsterNames, placed(built.layout.monsterNames));
    EXPECT_EQ(tables.font, placed(built.layout.font));
    EXPECT_EQ(tables.tradeTextPointers, placed(built.layout.tradeTextPointers));
    EXPECT_EQ(tables.pokedexOrder, placed(built.layout.pokedexOrder));

    // Species codes start at 1, so the last valid code equals the count of names.
    for (int code = 1; code <= data.monsterNamesCount; ++code) {
        const auto name = rom::speciesName(image, tables, static_cast<std::uint8_t>(code));
        ASSERT_TRUE(name) << code;
        EXPECT_EQ(*name, built.names.at(code)) << code;
    }
    for (const auto& [dex, code] : facts::speciesCodes()) {
        EXPECT_EQ(rom::pokedexNumber(image, tables, code).value(), dex);
        const auto picture = rom::frontPicture(image, tables, code);
        // The message is put together only when the assertion fails, so problem() is not
        // dereferenced for a picture that was read.
        ASSERT_TRUE(picture) << "species " << dex << ": " << rom::problemText(*picture.problem());
        const pictures::Pixels& expected = built.pictures.at(code);
        // The sizes are settled before the shades, which would mean nothing laid out for other
        // dimensions.
        ASSERT_EQ(picture->widthTiles, expected.widthTiles);
        ASSERT_EQ(picture->heightTiles, expected.heightTiles);
        EXPECT_EQ(picture->shades, expected.shades) << "species " << dex;
    }
    for (int set = 0; set < 3; ++set) {
        for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
            const auto text =
                rom::readTradeText(image, tables, static_cast<std::uint8_t>(set), static_cast<rom::TradeTextKind>(kind),
                                   facts::kGivenInTexts, facts::kReceivedInTexts);
            ASSERT_TRUE(text);
            EXPECT_FALSE(text->cutShort);
            EXPECT_EQ(rom::textOf(tables.release, *text), built.texts[std::size_t(set)][std::size_t(kind)]);
        }
    }
    // The font is expected only where the facts give its offset. For the other releases reading a
    // tile must report the table as missing, not return bytes from somewhere else.
    if (data.font) {
        const auto tile = rom::fontTile(image, tables, 0xA5);
        ASSERT_TRUE(tile);
        EXPECT_EQ((*tile)[3], facts::fontByte(0xA5, 3));
    } else {
        EXPECT_EQ(rom::fontTile(image, tables, 0xA5).problem(), rom::ReadProblem::TableNotFound);
    }
}

// A table of the trader's words that is none, placed in the bank of the
// real one, ahead of it, where a search meets it first: three addresses of
// five addresses of texts, each text `text`.
void placeTextPointersAhead(facts::GameImage& built, const std::vector<std::uint8_t>& text)
{
    const rom::Offset bankStart = rom::bankOf(built.layout.tradeTextPointers) * rom::kBankSize;
    const rom::Offset table = bankStart + 0x100;
    // The three parts follow each other without gaps. From 0x100 in the bank, three addresses of
    // two bytes put the lists at 0x106, and fifteen more put the texts at 0x124.
    const rom::Offset lists = table + rom::kDialogSets * rom::kAddressBytes;
    const rom::Offset texts = lists + rom::kDialogSets * rom::kTradeTextKinds * rom::kAddressBytes;
    const auto length = static_cast<rom::Offset>(text.size());
    // The lookalike must end before the real table, or it would overwrite what the search is meant
    // to find.
    ASSERT_LT(texts + rom::kDialogSets * rom::kTradeTextKinds * length, built.layout.tradeTextPointers);
    // Writes the address low byte first, as the bank is seen through its window at 0x4000. A
    // target 0x106 into the bank becomes 0x4106, stored as 06 41. The window's start has a low
    // byte of 0, so only the high byte needs it added.
    const auto address = [&](rom::Offset at, rom::Offset target) {
        built.bytes.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(target % rom::kBankSize);
        built.bytes.at(static_cast<std::size_t>(at + 1)) =
            static_cast<std::uint8_t>((rom::kBankWindowStart + target % rom::kBankSize) >> 8);
    };
    for (int set = 0; set < rom::kDialogSets; ++set) {
        const rom::Offset list = lists + set * rom::kTradeTextKinds * rom::kAddressBytes;
        address(table + set * rom::kAddressBytes, list);
        for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
            // Each of the fifteen addresses gets its own copy of the text; set 2, kind 4 is number
            // 14, the last.
            const rom::Offset at = texts + (set * rom::kTradeTextKinds + kind) * length;
            address(list + kind * rom::kAddressBytes, at);
            std::copy(text.begin(), text.end(), built.bytes.begin() + at);
        }
    }
}

} // namespace

TEST(GameTables, EveryBuiltReleaseReadsBackWhereTheFactsPutItsTables)
{
    for (const auto& release : facts::releases()) {
        // The releases skipped here are the ones the next test takes, so the two together cover
        // them all.
        if (!facts::gameData(release).built) continue;
        SCOPED_TRACE(facts::label(release));
        expectEverythingReadsBack(release, facts::makeGameImage(release));
    }
}

TEST(GameTables, ReleasesWithoutKnownOffsetsHaveTheirTablesFound)
{
    // Each image as built, and with a lookalike ahead of a table: the search
    // passes over it to the real one.
    struct Case {
        std::string name;
        std::function<void(facts::GameImage&)> change;
    };
    const Case cases[] = {
        {"as built", [](facts::GameImage&) {}},
        {"the trader's words behind a table of 15 empty texts",
         [](facts::GameImage& built) { placeTextPointersAhead(built, {0x50}); }},
        {"the trader's words behind a table of texts that hold a code no trade text uses",
         [](facts::GameImage& built) { placeTextPointersAhead(built, {0x00, 0x80, 0x18, 0x57}); }},
    };
    for (const auto& [name, change] : cases) {
        int searched = 0;
        for (const auto& release : facts::releases()) {
            if (facts::gameData(release).built) continue;
            SCOPED_TRACE(facts::label(release) + ", " + name);
            facts::GameImage built = facts::makeGameImage(release);
            change(built);
            // The change leaves built.layout alone, so the offsets expected are still those of the
            // real tables, and a search that stops at the lookalike fails.
            expectEverythingReadsBack(release, built);
            ++searched;
        }
        // Without the count, a loop that skipped every release would pass with nothing checked.
        EXPECT_EQ(searched, 5); // Italian Red and Blue; German, Spanish and Italian Yellow
    }
}

TEST(GameTables, AnImageWithoutTheTablesHasNoneFound)
{
    // Both are among the releases whose tables are searched for, so this shows that the search
    // does not settle for chance matches.
    for (const std::string label : {"it red 1.0", "de yellow 1.0"}) {
        SCOPED_TRACE(label);
        const auto& release = facts::find(label);
        const rom::RomImage image(facts::makeImage(release));
        const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
        EXPECT_FALSE(tables.baseStats || tables.mewBaseStats || tables.monsterNames || tables.font ||
                     tables.tradeTextPointers || tables.pokedexOrder);
        // The readers must report the missing table themselves, as a caller may ask them without
        // looking at the offsets first.
        EXPECT_EQ(rom::speciesName(image, tables, 0x99).problem(), rom::ReadProblem::TableNotFound);
        EXPECT_EQ(rom::frontPicture(image, tables, 0x99).problem(), rom::ReadProblem::TableNotFound);
        EXPECT_EQ(rom::readTradeText(image, tables, 0, rom::TradeTextKind::Thanks, 0x99, 0x15).problem(),
                  rom::ReadProblem::TableNotFound);
    }
}

TEST(GameTables, ASearchTakesNoTableWithOneEntryWrong)
{
    const auto& release = facts::find("it blue 1.0");
    const facts::GameDataFacts& data = facts::gameData(release);
    const facts::GameImage built = facts::makeGameImage(release);
    // Every call starts from a fresh copy of the built image, so each check below sees exactly one
    // wrong byte.
    const auto broken = [&](rom::Offset at, std::uint8_t value) {
        auto bytes = built.bytes;
        bytes.at(static_cast<std::size_t>(at)) = value;
        return rom::findGameTables(rom::RomImage(bytes), facts::release(release));
    };
    // The fault is put in the last entry, so a search that checks only the first few entries would
    // wrongly take the table.
    const rom::Offset lastEntry = built.layout.baseStats + (data.baseStatsCount - 1) * data.baseStatsSize;
    EXPECT_FALSE(broken(lastEntry + data.dexPos, 0).baseStats);
    EXPECT_FALSE(broken(lastEntry + data.dimsPos, 0x80).baseStats);
    // Entries start at code 1, so code 0x15 is at index 0x14. Mew is 151; 150 is another species'
    // valid number, which a check of the range alone would let through.
    EXPECT_FALSE(broken(built.layout.pokedexOrder + 0x15 - 1, 150).pokedexOrder); // Mew's number
    EXPECT_FALSE(broken(built.layout.mewBaseStats + data.dexPos, 150).mewBaseStats);
    // The second letter of the name at code 0x15, the anchor name, is changed; its first letter
    // still matches.
    EXPECT_FALSE(broken(built.layout.monsterNames + 0x14 * data.monsterNameLength + 1, 0x80).monsterNames);
    // The second dialog set's list leads outside the bank.
    EXPECT_FALSE(broken(built.layout.tradeTextPointers + 3, 0x30).tradeTextPointers);
    // A text of the third set that does not end.
    const auto textStub = [&](int set, int kind) {
        const auto address = [&](rom::Offset at) {
            // This holds only while the table is in bank 0x1C, which starts at 0x70000: an address
            // of 0x4106 gives 0x70106.
            return 0x1C * 0x4000 + (built.bytes.at(std::size_t(at)) | built.bytes.at(std::size_t(at + 1)) << 8) -
                   0x4000;
        };
        return address(address(built.layout.tradeTextPointers + 2 * set) + 2 * kind);
    };
    // This is the last of the fifteen texts, so the search has to read every one before it takes
    // the table.
    EXPECT_FALSE(broken(textStub(2, 4), 0x18).tradeTextPointers);
    // Unbroken, every table is found.
    const auto whole = rom::findGameTables(rom::RomImage(built.bytes), facts::release(release));
    EXPECT_TRUE(whole.baseStats && whole.mewBaseStats && whole.monsterNames && whole.tradeTextPointers &&
                whole.pokedexOrder);
}
