// The release table's game data against tests/data/gamedata.tsv, field by
// field, the words the text codes print against textcodes.md, and the
// evolution table and trade evolution against evolution.tsv.
#include "core/CharacterSets.h"
#include "core/GameData.h"
#include "core/Release.h"
#include "tests/support/EvolutionFacts.h"
#include "tests/support/GameFacts.h"

#include <gtest/gtest.h>

namespace {

// The key is the three fields joined by single spaces, in the form "it red 1.0", the same labels
// facts::find takes elsewhere. Changing the order or the spacing here breaks the lookup for every
// test that goes through it.
const facts::ReleaseFacts& releaseOf(const facts::GameDataFacts& data)
{
    return facts::find(data.language + " " + data.game + " " + data.revision);
}

// Decodes with the release's own character set, since the name bytes of a Japanese release and of
// a European one stand for different letters.
std::string decoded(const rom::Release& release, std::span<const std::uint8_t> codes)
{
    return rom::decodeName(release.characterSet, codes);
}

// Goes from the species' constant to its Pokédex number and from there to its code in the game,
// which is a different number. The result is 0 when no pair in the facts has that Pokédex number.
std::uint8_t codeOf(const std::string& constant)
{
    for (const auto& [dex, code] : facts::speciesCodes()) {
        if (dex == facts::dexNumber(constant)) return code;
    }
    return 0;
}

} // namespace

TEST(GameData, EveryReleaseOfTheFactsHasItsGameData)
{
    // The loop below walks the facts alone, so a release the core knows but the facts lack would
    // pass unseen without this count.
    EXPECT_EQ(facts::gameData().size(), rom::knownReleases().size());
    for (const auto& expected : facts::gameData()) {
        SCOPED_TRACE(expected.language + " " + expected.game + " " + expected.revision);
        const rom::GameData& data = facts::release(releaseOf(expected)).gameData;
        EXPECT_EQ(data.baseStats, expected.baseStats);
        EXPECT_EQ(data.baseStatsCount, expected.baseStatsCount);
        EXPECT_EQ(data.baseStatsSize, expected.baseStatsSize);
        EXPECT_EQ(data.mewApart, expected.mewApart);
        EXPECT_EQ(data.mewBaseStats, expected.mewBaseStats);
        EXPECT_EQ(data.dexByte, expected.dexPos);
        EXPECT_EQ(data.sizeByte, expected.dimsPos);
        EXPECT_EQ(data.frontPictureByte, expected.frontPos);
        EXPECT_EQ(data.backPictureByte, expected.backPos);
        EXPECT_EQ(data.monsterNames, expected.monsterNames);
        EXPECT_EQ(data.monsterNameLength, expected.monsterNameLength);
        EXPECT_EQ(data.monsterNamesCount, expected.monsterNamesCount);
        EXPECT_EQ(data.font, expected.font);
        // The facts hold the format as text and the core as an enumerator, so the two cannot be
        // compared directly; each is held to the same one format instead.
        EXPECT_EQ(expected.fontFormat, "1bpp");
        EXPECT_EQ(data.fontFormat, rom::FontFormat::OneBitPerPixel);
        EXPECT_EQ(data.fontTiles, expected.fontTiles);
        EXPECT_EQ(data.fontFirstCode, expected.fontFirstCode);
        EXPECT_EQ(data.tradeTextPointers, expected.tradeTextPointers);
        EXPECT_EQ(data.givenNameRam, expected.giveNameWram);
        EXPECT_EQ(data.receivedNameRam, expected.getNameWram);
        EXPECT_EQ(data.nicknameRam, expected.nickWram);
        EXPECT_EQ(data.pokedexOrder, expected.pokedexOrder);
        // Where a build gives the offsets, every one is known.
        if (expected.built) {
            // The comparisons above also pass when both sides lack an offset, so its presence is
            // asked for separately.
            EXPECT_TRUE(data.baseStats && data.monsterNames && data.font && data.tradeTextPointers &&
                        data.pokedexOrder);
        }
    }
}

TEST(GameData, PictureBanksFollowTheFactsRulesForEveryCode)
{
    for (const auto& expected : facts::gameData()) {
        SCOPED_TRACE(expected.language + " " + expected.game + " " + expected.revision);
        const rom::GameData& data = facts::release(releaseOf(expected)).gameData;
        // With a different number of bank rules the 256 comparisons below would only be noise, so
        // the test stops here, leaving out the remaining releases as well.
        ASSERT_EQ(data.pictureBanks.size(), expected.pictureBanks.size());
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // never end. All 256 values are tried, not just those that belong to a species.
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(rom::pictureBank(data, static_cast<std::uint8_t>(code)), facts::pictureBank(expected, code))
                << "code " << code;
        }
    }
}

TEST(GameData, TextCodesPrintTheReleasesWords)
{
    for (const auto& expected : facts::gameData()) {
        SCOPED_TRACE(expected.language + " " + expected.game + " " + expected.revision);
        const rom::Release& release = facts::release(releaseOf(expected));
        const rom::GameData& data = release.gameData;
        const bool japanese = expected.language == "jp";
        // textcodes.md: no Japanese release has text_far; 0x54 and 0x56
        // print their own words; 0x4A "が　" in Blue and Yellow, none in
        // Red and Green, "PKMN" in Europe.
        EXPECT_EQ(data.farTexts, !japanese);
        EXPECT_EQ(decoded(release, data.pokemonWord), japanese ? "ポケモン" : "POK\u00e9");
        EXPECT_EQ(data.ellipsis, japanese ? "\u22ef" : "\u2026");
        std::string word4A = "PKMN";
        // The || binds tighter than the conditional, so Red and Green together choose the empty
        // word and any other Japanese game the kana followed by a full-width space.
        if (japanese) word4A = expected.game == "red" || expected.game == "green" ? "" : "が\u3000";
        EXPECT_EQ(decoded(release, data.code4AWord), word4A);
        // The anchor is Mew in every release: the name's bytes differ by language, while the code
        // checked next is 0x15 in all of them.
        EXPECT_EQ(decoded(release, data.anchorName), japanese ? "ミュウ" : "MEW");
        EXPECT_EQ(data.anchorNameCode, 0x15);
        EXPECT_EQ(data.voicedKana.empty(), !japanese);
    }
}

TEST(GameData, EveryReleaseEvolvesTradedPokemonAsTheFactsSay)
{
    using FactKind = facts::TradeEvolutionFacts::Kind;
    using Kind = rom::TradeEvolutionRule::Kind;
    EXPECT_EQ(facts::evolution().size(), rom::knownReleases().size());
    // Vectors compare in order, so these four must stay in the order in which the facts list the
    // codes, not sorted by code or by Pokédex number.
    const std::vector<std::uint8_t> tradeEvolving{codeOf("KADABRA"), codeOf("GRAVELER"), codeOf("MACHOKE"),
                                                  codeOf("HAUNTER")};
    for (const auto& expected : facts::evolution()) {
        SCOPED_TRACE(expected.language + " " + expected.game + " " + expected.revision);
        // The label is joined by hand because releaseOf takes a row of the game data facts, and
        // this loop walks the evolution facts.
        const rom::Release& release =
            facts::release(expected.language + " " + expected.game + " " + expected.revision);
        const rom::GameData& data = release.gameData;
        EXPECT_EQ(data.evolutionPointers, expected.pointers);
        EXPECT_EQ(data.evolutionPointersCount, expected.count);
        if (expected.built) {
            EXPECT_TRUE(data.evolutionPointers);
        }

        const rom::TradeEvolutionRule& rule = data.tradeEvolution;
        const FactKind kind = expected.tradeEvolution.kind;
        // The two enums are separate types, so each kind is checked as "one side has it exactly
        // when the other does". A rule of NamePrefixes where the facts say Species fails two of
        // the four lines, the second and the third.
        EXPECT_EQ(rule.kind == Kind::Never, kind == FactKind::None);
        EXPECT_EQ(rule.kind == Kind::NamePrefixes, kind == FactKind::Name);
        EXPECT_EQ(rule.kind == Kind::SpeciesCodes, kind == FactKind::Species);
        EXPECT_EQ(rule.kind == Kind::Unknown, kind == FactKind::Unknown);
        // Both lists are copied into vectors of bytes, the form the facts have. They are compared
        // whatever the kind is, so a rule that checks no names must also match the facts in having
        // no stray prefixes.
        std::vector<std::vector<std::uint8_t>> prefixes;
        for (const auto prefix : rule.namePrefixes) prefixes.emplace_back(prefix.begin(), prefix.end());
        EXPECT_EQ(prefixes, expected.tradeEvolution.namePrefixes);
        EXPECT_EQ(std::vector<std::uint8_t>(rule.speciesCodes.begin(), rule.speciesCodes.end()),
                  expected.tradeEvolution.speciesCodes);
        // The codes a Yellow checks are the four species that evolve by
        // trade, by species.tsv.
        if (kind == FactKind::Species) {
            // This checks the facts against each other: the rule was already found equal to
            // evolution.tsv above, so agreement here ties it to species.tsv too.
            EXPECT_EQ(expected.tradeEvolution.speciesCodes, tradeEvolving);
        }
        // The letters English Red and Blue check, and the kana of Japanese Blue.
        if (kind == FactKind::Name) {
            std::vector<std::string> letters;
            for (const auto prefix : rule.namePrefixes) letters.push_back(decoded(release, prefix));
            const std::vector<std::string> japanese{"ゴ"};
            const std::vector<std::string> english{"G", "SP"};
            // Every release outside Japan with a rule by name is held to the English letters, in
            // this order.
            EXPECT_EQ(letters, expected.language == "jp" ? japanese : english);
        }
    }
}
