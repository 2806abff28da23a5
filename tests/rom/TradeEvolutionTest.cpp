// What the player receives from an in-game trade: the release's check, the
// received species' evolution entries and its nickname, on images built from
// the facts (evolution.tsv, species.tsv, gamedata.tsv) with the names and
// evolutions a case chooses; the evolution table found where no build says
// where it lies; and tables a hostile image holds.
#include "core/GameTables.h"
#include "core/SpeciesTable.h"
#include "core/TradeEvolution.h"
#include "tests/support/EvolutionFacts.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

namespace {

using rom::ReadProblem;

constexpr std::uint8_t kTerminator = 0x50;
constexpr rom::Offset kBank = 0x4000;

// An evolution entry, its species by constant name.
struct Entry {
    int kind; // 1 level, 2 item, 3 trade
    int level;
    std::string into;
};

std::vector<std::uint8_t> entryBytes(const std::vector<Entry>& entries)
{
    std::vector<std::uint8_t> bytes;
    for (const Entry& entry : entries) {
        const std::uint8_t into = facts::speciesCode(entry.into);
        const auto written = entry.kind == 1   ? facts::levelEvolution(entry.level, into)
                             : entry.kind == 2 ? facts::itemEvolution(0x21, entry.level, into)
                                               : facts::tradeEvolution(entry.level, into);
        bytes.insert(bytes.end(), written.begin(), written.end());
    }
    return bytes;
}

bool isKana(const facts::ReleaseFacts& release) { return release.language == "jp"; }

// The codes the record's name field holds.
enum class Nickname {
    Own,           // a name of the trader's choosing
    OldName,       // the received species' name as the image holds it
    NewName,       // the name of the species it evolves into
    OldNameLonger, // the old name and one more letter
    OldNameCut,    // the old name without its last letter
    OldNamePadded, // the old name, its terminator and padding
};

struct Case {
    std::string name;
    std::string release;
    std::string offered;
    std::map<std::string, std::string> names{};             // by the species' constant name
    std::map<std::string, std::vector<Entry>> evolutions{}; // by the species' constant name
    Nickname nickname = Nickname::Own;
    std::string receives{}; // the species the player ends with
    bool renamed = false;
    int fromLevel = 1; // where it evolves
    std::optional<ReadProblem> problem{};
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        // English Red and Blue check the first letters of the name the
        // image gives the received species: 'G' or "SP".
        {.name = "EnglishGravelerEvolvesIntoGolem", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .receives = "GOLEM"},
        {.name = "EnglishKadabraStaysForItsNameStartsWithK", .release = "en red 1.0", .offered = "KADABRA",
         .names = {{"KADABRA", "KADABRA"}}, .receives = "KADABRA"},
        {.name = "EnglishHaunterNamedSpectreEvolvesIntoGengar", .release = "en blue 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "SPECTRE"}}, .receives = "GENGAR"},
        {.name = "EnglishHaunterStaysForItsNameStartsWithH", .release = "en blue 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "HAUNTER"}}, .receives = "HAUNTER"},
        {.name = "EnglishNameStartingWithSAloneStays", .release = "en red 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "SHADE"}}, .receives = "HAUNTER"},
        {.name = "EnglishOneLetterNameSStays", .release = "en red 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "S"}}, .receives = "HAUNTER"},
        // A modified game's own names decide, and then its own entries.
        {.name = "ModifiedNameStartingWithGEvolvesByItsTradeEntry", .release = "en red 1.0", .offered = "PIKACHU",
         .names = {{"PIKACHU", "GPIKA"}}, .evolutions = {{"PIKACHU", {{3, 1, "RAICHU"}}}}, .receives = "RAICHU"},
        {.name = "ModifiedNameStartingWithGStaysWithAnItemEntry", .release = "en red 1.0", .offered = "PIKACHU",
         .names = {{"PIKACHU", "GPIKA"}}, .evolutions = {{"PIKACHU", {{2, 1, "RAICHU"}}}}, .receives = "PIKACHU"},
        {.name = "ModifiedNameStartingWithGStaysWithoutEntries", .release = "en red 1.0", .offered = "PIKACHU",
         .names = {{"PIKACHU", "GPIKA"}}, .evolutions = {{"PIKACHU", {}}}, .receives = "PIKACHU"},
        {.name = "GravelerRenamedAwayFromGStays", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "ROCK"}}, .receives = "GRAVELER"},
        // The game looks no further than the first entry.
        {.name = "LevelEntryBeforeTheTradeEntryStays", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .evolutions = {{"GRAVELER", {{1, 30, "ONIX"}, {3, 1, "GOLEM"}}}},
         .receives = "GRAVELER"},
        {.name = "ItemEntryBeforeTheTradeEntryStays", .release = "en yellow 1.0", .offered = "KADABRA",
         .evolutions = {{"KADABRA", {{2, 1, "MEW"}, {3, 1, "ALAKAZAM"}}}}, .receives = "KADABRA"},
        {.name = "TradeEntryOfAHigherLevelEvolvesFromThatLevel", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .evolutions = {{"GRAVELER", {{3, 40, "GOLEM"}, {1, 50, "ONIX"}}}},
         .receives = "GOLEM", .fromLevel = 40},
        // Japanese Blue checks the kana ゴ.
        {.name = "JapaneseBlueGoEvolves", .release = "jp blue 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "ゴアイ"}}, .receives = "GOLEM"},
        {.name = "JapaneseBlueHaunterGoEvolves", .release = "jp blue 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "ゴコ"}}, .receives = "GENGAR"},
        {.name = "JapaneseBlueOtherKanaStays", .release = "jp blue 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "アゴ"}}, .receives = "GRAVELER"},
        // Yellow checks the species' code, whatever its name.
        {.name = "YellowKadabraEvolvesIntoAlakazam", .release = "en yellow 1.0", .offered = "KADABRA",
         .names = {{"KADABRA", "KADABRA"}}, .receives = "ALAKAZAM"},
        {.name = "JapaneseYellowMachokeEvolvesIntoMachamp", .release = "jp yellow 1.3", .offered = "MACHOKE",
         .receives = "MACHAMP"},
        {.name = "FrenchYellowHaunterEvolvesIntoGengar", .release = "fr yellow 1.0", .offered = "HAUNTER",
         .receives = "GENGAR"},
        {.name = "GermanYellowGravelerEvolvesThroughTheTableFound", .release = "de yellow 1.0",
         .offered = "GRAVELER", .receives = "GOLEM"},
        {.name = "YellowNameStartingWithGStays", .release = "en yellow 1.0", .offered = "PIKACHU",
         .names = {{"PIKACHU", "GPIKA"}}, .evolutions = {{"PIKACHU", {{3, 1, "RAICHU"}}}}, .receives = "PIKACHU"},
        // No check at all.
        {.name = "FrenchGravelerStays", .release = "fr red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .receives = "GRAVELER"},
        {.name = "JapaneseRedGoStays", .release = "jp red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "ゴア"}},
         .receives = "GRAVELER"},
        // No build says what Italian Red and Blue check.
        {.name = "ItalianRedIsNotKnown", .release = "it red 1.0", .offered = "GRAVELER",
         .problem = ReadProblem::TradeEvolutionUnknown},
        {.name = "ItalianBlueIsNotKnownForAnySpecies", .release = "it blue 1.0", .offered = "PIKACHU",
         .problem = ReadProblem::TradeEvolutionUnknown},
        // The nickname: renamed only when it is the old species' name.
        {.name = "NicknameOfTheOldSpeciesNameIsRenamed", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .nickname = Nickname::OldName, .receives = "GOLEM", .renamed = true},
        {.name = "NicknameOfTheNewSpeciesNameIsKept", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .nickname = Nickname::NewName, .receives = "GOLEM"},
        {.name = "NicknameLongerThanTheOldNameIsKept", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .nickname = Nickname::OldNameLonger, .receives = "GOLEM"},
        {.name = "NicknameCutFromTheOldNameIsKept", .release = "en red 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "GRAVELER"}}, .nickname = Nickname::OldNameCut, .receives = "GOLEM"},
        {.name = "NicknameWithItsTerminatorAndPaddingIsRenamed", .release = "en blue 1.0", .offered = "HAUNTER",
         .names = {{"HAUNTER", "SPECTRE"}}, .nickname = Nickname::OldNamePadded, .receives = "GENGAR",
         .renamed = true},
        {.name = "YellowNicknameOfTheImagesOwnNameIsRenamed", .release = "en yellow 1.0", .offered = "KADABRA",
         .nickname = Nickname::OldName, .receives = "ALAKAZAM", .renamed = true},
        {.name = "JapaneseNicknameOfTheOldNameIsRenamed", .release = "jp blue 1.0", .offered = "GRAVELER",
         .names = {{"GRAVELER", "ゴアイ"}}, .nickname = Nickname::OldName, .receives = "GOLEM", .renamed = true},
        {.name = "AStayingPokemonKeepsANicknameOfItsName", .release = "en red 1.0", .offered = "KADABRA",
         .names = {{"KADABRA", "KADABRA"}}, .nickname = Nickname::OldName, .receives = "KADABRA"},
    };
    return all;
}

facts::GameImageChoices choicesOf(const Case& c)
{
    facts::GameImageChoices choices;
    for (const auto& [species, name] : c.names) choices.names[facts::speciesCode(species)] = name;
    for (const auto& [species, entries] : c.evolutions) {
        choices.evolutions[facts::speciesCode(species)] = entryBytes(entries);
    }
    return choices;
}

std::vector<std::uint8_t> nicknameOf(const Case& c, const facts::GameImage& built, bool kana)
{
    const std::vector<std::uint8_t> old = built.nameCodes.at(facts::speciesCode(c.offered));
    std::vector<std::uint8_t> codes;
    switch (c.nickname) {
    case Nickname::Own: return facts::nameCodes(kana, kana ? "コケコ" : "ZED");
    case Nickname::OldName: return old;
    case Nickname::NewName: return built.nameCodes.at(facts::speciesCode(c.receives));
    case Nickname::OldNameLonger:
        codes = old;
        codes.push_back(facts::nameCodes(kana, kana ? "ア" : "S").front());
        return codes;
    case Nickname::OldNameCut: return {old.begin(), old.end() - 1};
    case Nickname::OldNamePadded:
        codes = old;
        codes.resize(11, kTerminator);
        return codes;
    }
    return codes;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ReceivedPokemonTest : public testing::TestWithParam<Case> {};

TEST_P(ReceivedPokemonTest, IsWhatTheGameMakes)
{
    const Case& c = GetParam();
    const facts::ReleaseFacts& release = facts::find(c.release);
    const facts::GameImage built = facts::makeGameImage(release, choicesOf(c));
    const rom::RomImage image(built.bytes);
    const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
    const std::uint8_t offered = facts::speciesCode(c.offered);
    const std::vector<std::uint8_t> nickname = nicknameOf(c, built, isKana(release));

    const auto received = rom::receivedPokemon(image, tables, offered, nickname);
    if (c.problem) {
        EXPECT_EQ(received.problem(), c.problem);
        return;
    }
    ASSERT_TRUE(received) << rom::problemText(*received.problem());
    const bool evolves = c.receives != c.offered;
    EXPECT_EQ(received->species, facts::speciesCode(c.receives));
    EXPECT_EQ(received->evolved, evolves);
    EXPECT_EQ(received->renamed, c.renamed);
    EXPECT_EQ(received->fromLevel, evolves ? c.fromLevel : 0);
}

INSTANTIATE_TEST_SUITE_P(Trades, ReceivedPokemonTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// ---- Every release, every species code: the image built from the facts
// with its own names and evolutions, against what the facts' rule makes of
// them.

const facts::GameImage& imageOf(const facts::ReleaseFacts& release)
{
    static std::map<std::string, facts::GameImage> built;
    const auto [place, fresh] = built.try_emplace(facts::label(release));
    if (fresh) place->second = facts::makeGameImage(release);
    return place->second;
}

bool checkPasses(const facts::TradeEvolutionFacts& rule, std::uint8_t code, const std::vector<std::uint8_t>& name)
{
    using Kind = facts::TradeEvolutionFacts::Kind;
    if (rule.kind == Kind::Species) {
        return std::find(rule.speciesCodes.begin(), rule.speciesCodes.end(), code) != rule.speciesCodes.end();
    }
    if (rule.kind != Kind::Name) return false;
    const auto startsTheName = [&](const std::vector<std::uint8_t>& prefix) {
        return name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin());
    };
    return std::any_of(rule.namePrefixes.begin(), rule.namePrefixes.end(), startsTheName);
}

TEST(ReceivedPokemon, EveryReleaseAndCodeIsWhatTheFactsRuleMakesOfTheImage)
{
    int evolving = 0;
    for (const facts::ReleaseFacts& release : facts::releases()) {
        SCOPED_TRACE(facts::label(release));
        const facts::EvolutionFacts& expected = facts::evolution(release);
        const facts::GameImage& built = imageOf(release);
        const rom::RomImage image(built.bytes);
        const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
        const std::vector<std::uint8_t> own = facts::nameCodes(isKana(release), isKana(release) ? "コケコ" : "ZED");
        for (int code = 1; code <= expected.count; ++code) {
            SCOPED_TRACE(code);
            const auto offered = static_cast<std::uint8_t>(code);
            const std::vector<std::uint8_t>& name = built.nameCodes.at(code);
            const auto received = rom::receivedPokemon(image, tables, offered, own);
            const auto renamed = rom::receivedPokemon(image, tables, offered, name);
            if (expected.tradeEvolution.kind == facts::TradeEvolutionFacts::Kind::Unknown) {
                EXPECT_EQ(received.problem(), ReadProblem::TradeEvolutionUnknown);
                continue;
            }
            ASSERT_TRUE(received && renamed);
            const std::vector<std::uint8_t>& entries = built.evolutions.at(code);
            const bool evolves =
                checkPasses(expected.tradeEvolution, offered, name) && !entries.empty() && entries[0] == 3;
            evolving += evolves ? 1 : 0;
            EXPECT_EQ(received->evolved, evolves);
            EXPECT_EQ(received->species, evolves ? entries[2] : offered);
            EXPECT_EQ(received->fromLevel, evolves ? std::max<int>(entries[1], 1) : 0);
            EXPECT_FALSE(received->renamed);
            EXPECT_EQ(renamed->renamed, evolves);
        }
    }
    EXPECT_GT(evolving, 0);
}

// ---- The table, where the facts put it or found, read back.

std::vector<std::uint8_t> bytesOf(const std::vector<rom::EvolutionEntry>& entries)
{
    std::vector<std::uint8_t> bytes;
    for (const rom::EvolutionEntry& entry : entries) {
        bytes.push_back(static_cast<std::uint8_t>(entry.kind));
        if (entry.kind == rom::EvolutionKind::Item) bytes.push_back(entry.item);
        bytes.push_back(entry.level);
        bytes.push_back(entry.species);
    }
    return bytes;
}

TEST(EvolutionTable, EveryReleasesTableIsWhereTheFactsPutItOrFoundAndReadsBack)
{
    int searched = 0;
    for (const facts::ReleaseFacts& release : facts::releases()) {
        SCOPED_TRACE(facts::label(release));
        const facts::EvolutionFacts& expected = facts::evolution(release);
        const facts::GameImage& built = imageOf(release);
        const rom::RomImage image(built.bytes);
        const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
        EXPECT_EQ(tables.evolutionPointers, built.layout.evolutionPointers);
        if (!expected.pointers) ++searched;
        for (int code = 1; code <= expected.count; ++code) {
            const auto entries = rom::evolutionEntries(image, tables, static_cast<std::uint8_t>(code));
            ASSERT_TRUE(entries) << code << ": " << rom::problemText(*entries.problem());
            EXPECT_EQ(bytesOf(*entries), built.evolutions.at(code)) << code;
        }
        EXPECT_EQ(rom::evolutionEntries(image, tables, 0).problem(), ReadProblem::NoSuchSpecies);
        EXPECT_EQ(rom::evolutionEntries(image, tables, static_cast<std::uint8_t>(expected.count + 1)).problem(),
                  ReadProblem::NoSuchSpecies);
    }
    EXPECT_EQ(searched, 5); // Italian Red and Blue; German, Spanish and Italian Yellow
}

// ---- Hostile tables.

void putAddress(std::vector<std::uint8_t>& bytes, rom::Offset at, int address)
{
    bytes.at(static_cast<std::size_t>(at)) = static_cast<std::uint8_t>(address);
    bytes.at(static_cast<std::size_t>(at + 1)) = static_cast<std::uint8_t>(address >> 8);
}

void putBytes(std::vector<std::uint8_t>& bytes, rom::Offset at, const std::vector<std::uint8_t>& put)
{
    std::copy(put.begin(), put.end(), bytes.begin() + at);
}

// Where the entries of the species a case offers lie.
struct Place {
    rom::Offset pointer; // its address in the table
    rom::Offset list;    // its entries
    rom::Offset bankEnd; // the end of the table's bank
};

struct Hostile {
    std::string name;
    std::function<void(std::vector<std::uint8_t>&, const Place&)> breakTable;
    std::optional<ReadProblem> problem; // nothing: read whole, and the Pokémon evolves
};

// Whole entries of `bytes` bytes (at least 3): a trade entry first, then an
// item entry where the rest is not a multiple of three, then level entries.
std::vector<std::uint8_t> longEntries(std::size_t bytes)
{
    std::vector<std::uint8_t> entries = facts::tradeEvolution(1, facts::speciesCode("ALAKAZAM"));
    const auto add = [&](const std::vector<std::uint8_t>& entry) {
        entries.insert(entries.end(), entry.begin(), entry.end());
    };
    while ((bytes - entries.size()) % 3 != 0) add(facts::itemEvolution(0x21, 1, facts::speciesCode("ABRA")));
    while (entries.size() < bytes) add(facts::levelEvolution(20, facts::speciesCode("ABRA")));
    return entries;
}

const std::vector<Hostile>& hostileTables()
{
    using V = std::vector<std::uint8_t>;
    static const std::vector<Hostile> all{
        {"AddressBelowTheBankWindow", [](V& bytes, const Place& at) { putAddress(bytes, at.pointer, 0x3FFF); },
         ReadProblem::OutsideImage},
        {"AddressAboveTheBankWindow", [](V& bytes, const Place& at) { putAddress(bytes, at.pointer, 0x8000); },
         ReadProblem::OutsideImage},
        {"EntriesPastTheImagesEnd", [](V& bytes, const Place& at) { bytes.resize(std::size_t(at.list) + 2); },
         ReadProblem::OutsideImage},
        {"TablePastTheImagesEnd", [](V& bytes, const Place& at) { bytes.resize(std::size_t(at.pointer) + 1); },
         ReadProblem::OutsideImage},
        {"EntriesRunningPastTheBank",
         [](V& bytes, const Place& at) {
             putAddress(bytes, at.pointer, 0x7FFE);
             putBytes(bytes, at.bankEnd - 2, {3, 1});
             bytes.at(std::size_t(at.bankEnd)) = 0; // the next bank would end them
         },
         ReadProblem::OutsideImage},
        {"EntriesEndingOnTheLastByteOfTheBound",
         [](V& bytes, const Place& at) {
             V entries = longEntries(std::size_t(rom::kLongestEvolutionEntries) - 1);
             entries.push_back(0);
             putBytes(bytes, at.list, entries);
         },
         std::nullopt},
        {"EntriesWithoutAnEndWithinTheBound",
         [](V& bytes, const Place& at) {
             V entries = longEntries(std::size_t(rom::kLongestEvolutionEntries));
             entries.push_back(0);
             putBytes(bytes, at.list, entries);
         },
         ReadProblem::NoEvolutionEnd},
        {"UnknownKindFirst", [](V& bytes, const Place& at) { putBytes(bytes, at.list, {4, 1, 0x95, 0}); },
         ReadProblem::UnknownEvolutionKind},
        {"UnknownKindAfterTheTradeEntry",
         [](V& bytes, const Place& at) { putBytes(bytes, at.list, {3, 1, 0x95, 0xFF, 0}); },
         ReadProblem::UnknownEvolutionKind},
        {"TradeIntoACodeOfNoSpecies", [](V& bytes, const Place& at) { putBytes(bytes, at.list, {3, 1, 0x1F, 0}); },
         ReadProblem::NoSuchSpecies},
        {"TradeIntoCodeZero", [](V& bytes, const Place& at) { putBytes(bytes, at.list, {3, 1, 0x00, 0}); },
         ReadProblem::NoSuchSpecies},
    };
    return all;
}

// A hostile table gives a problem where the check passes, never "does not
// evolve"; where the check does not pass, no entry is read, so it cannot
// matter.
TEST(ReceivedPokemon, HostileTablesGiveTheirProblemWhereTheCheckPassesAndDoNotMatterElsewhere)
{
    struct Trade {
        std::string release, offered;
        std::map<std::string, std::string> names;
        bool checked;
    };
    const std::vector<Trade> trades{
        {"en yellow 1.0", "KADABRA", {}, true},
        {"en red 1.0", "KADABRA", {{"KADABRA", "GKADABRA"}}, true},
        {"en yellow 1.0", "PIKACHU", {}, false},
        {"en red 1.0", "KADABRA", {{"KADABRA", "KADABRA"}}, false},
        {"fr red 1.0", "KADABRA", {}, false},
    };
    for (const Trade& trade : trades) {
        const facts::ReleaseFacts& release = facts::find(trade.release);
        facts::GameImageChoices choices;
        for (const auto& [species, name] : trade.names) choices.names[facts::speciesCode(species)] = name;
        const facts::GameImage built = facts::makeGameImage(release, choices);
        const std::uint8_t offered = facts::speciesCode(trade.offered);
        const rom::Offset table = built.layout.evolutionPointers;
        const Place place{table + 2 * (offered - 1), built.evolutionLists.at(offered), (table / kBank + 1) * kBank};
        // Where the release keeps its tables, as it says.
        const rom::GameTables tables = rom::findGameTables(rom::RomImage(built.bytes), facts::release(release));
        for (const Hostile& hostile : hostileTables()) {
            SCOPED_TRACE(trade.release + " " + trade.offered + ": " + hostile.name);
            std::vector<std::uint8_t> bytes = built.bytes;
            hostile.breakTable(bytes, place);
            const rom::RomImage image(bytes);
            const auto received = rom::receivedPokemon(image, tables, offered, facts::nameCodes(false, "ZED"));
            if (trade.checked && hostile.problem) {
                EXPECT_EQ(received.problem(), hostile.problem);
                continue;
            }
            ASSERT_TRUE(received) << rom::problemText(*received.problem());
            EXPECT_EQ(received->evolved, trade.checked);
            EXPECT_EQ(received->species, trade.checked ? facts::speciesCode("ALAKAZAM") : offered);
        }
    }
}

TEST(ReceivedPokemon, AReleaseWithoutItsTableFoundGivesNoEvolution)
{
    for (const std::string label : {"de yellow 1.0", "es yellow 1.0"}) {
        SCOPED_TRACE(label);
        const facts::ReleaseFacts& release = facts::find(label);
        const rom::RomImage image(facts::makeImage(release));
        const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
        EXPECT_FALSE(tables.evolutionPointers);
        const auto kadabra = rom::receivedPokemon(image, tables, facts::speciesCode("KADABRA"), {});
        EXPECT_EQ(kadabra.problem(), ReadProblem::TableNotFound);
        // Pikachu is not checked: nothing is read.
        const auto pikachu = rom::receivedPokemon(image, tables, facts::speciesCode("PIKACHU"), {});
        ASSERT_TRUE(pikachu);
        EXPECT_FALSE(pikachu->evolved);
    }
}

// ---- The search: what it takes for the table, and its bounds.

TEST(EvolutionTable, ASearchTakesNoTableWithOneSpeciesEntriesWrong)
{
    const facts::ReleaseFacts& release = facts::find("de yellow 1.0");
    const facts::GameImage& built = imageOf(release);
    const rom::Offset table = built.layout.evolutionPointers;
    const int last = facts::evolution(release).count;
    const auto found = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> bytes = built.bytes;
        change(bytes);
        return rom::findGameTables(rom::RomImage(bytes), facts::release(release)).evolutionPointers;
    };
    EXPECT_EQ(found([](auto&) {}), table);
    // The last species' address outside the bank window.
    EXPECT_FALSE(found([&](auto& bytes) { putAddress(bytes, table + 2 * (last - 1), 0x8000); }));
    // The last species' entries of an unknown kind, or naming no species.
    EXPECT_FALSE(found([&](auto& bytes) { putBytes(bytes, built.evolutionLists.at(last), {5, 0}); }));
    EXPECT_FALSE(found([&](auto& bytes) { putBytes(bytes, built.evolutionLists.at(last), {1, 5, 0xBF, 0}); }));
    // No species evolves: every entry list ends at once.
    EXPECT_FALSE(found([&](auto& bytes) {
        for (int code = 1; code <= last; ++code) bytes.at(std::size_t(built.evolutionLists.at(code))) = 0;
    }));
}

// The genuine table of German Yellow's image, its entries with it, moved to
// `bank` of an image of `fill`.
std::vector<std::uint8_t> tableInImage(const std::function<std::uint8_t(std::size_t)>& fill, int bank,
                                       rom::Offset& movedTo)
{
    const facts::ReleaseFacts& release = facts::find("de yellow 1.0");
    const facts::GameImage& built = imageOf(release);
    const int count = facts::evolution(release).count;
    const rom::Offset from = built.layout.evolutionPointers;
    const rom::Offset end =
        built.evolutionLists.at(count) + static_cast<rom::Offset>(built.evolutions.at(count).size()) + 1;
    std::vector<std::uint8_t> bytes = facts::makeImage(release, std::size_t{1} << 20);
    for (std::size_t i = 0x4000; i < bytes.size(); ++i) bytes[i] = fill(i);
    movedTo = bank * kBank + from % kBank;
    std::copy(built.bytes.begin() + from, built.bytes.begin() + end, bytes.begin() + movedTo);
    return bytes;
}

TEST(EvolutionTable, TheSearchGivesUpOnImagesBuiltToCostTheMost)
{
    const rom::Release& release = facts::release("de yellow 1.0");
    constexpr int kLateBank = 0x30;
    rom::Offset movedTo = 0;
    // Quiet bytes around the table: found.
    const auto quiet = tableInImage([](std::size_t) { return std::uint8_t{0xFF}; }, kLateBank, movedTo);
    EXPECT_EQ(rom::findGameTables(rom::RomImage(quiet), release).evolutionPointers, movedTo);
    // At the start, every two bytes an address in the window leading to no
    // entries: each even start a candidate, more than kMostCandidates of
    // them, after which the search stops, well within its steps.
    const auto candidates = tableInImage(
        [](std::size_t i) {
            if (i >= 0x4000 + 0x400) return std::uint8_t{0xFF};
            return std::uint8_t(i % 2 == 0 ? 0x00 : 0x40);
        },
        kLateBank, movedTo);
    EXPECT_FALSE(rom::findGameTables(rom::RomImage(candidates), release).evolutionPointers);
    // Runs of one address fewer than a table holds: no candidate, but each
    // start reads up to a whole table, and the search stops after
    // kSearchStepsPerByte comparisons a byte.
    const auto steps = tableInImage(
        [](std::size_t i) {
            const bool last = i % 380 >= 378;
            return std::uint8_t(i % 2 == 0 || last ? 0x00 : 0x40);
        },
        kLateBank, movedTo);
    EXPECT_FALSE(rom::findGameTables(rom::RomImage(steps), release).evolutionPointers);
}

TEST(EvolutionTable, NoiseHoldsNoTableAndReadsStayWithinTheirBounds)
{
    std::mt19937 random(2024);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::uint8_t> bytes = facts::makeImage(facts::find("en yellow 1.0"), std::size_t{1} << 20);
        for (std::size_t i = 0x4000; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(random());
        const rom::RomImage image(bytes);
        // Searched as German Yellow; read as English Yellow, whose table lies
        // amid the noise.
        EXPECT_FALSE(rom::findGameTables(image, facts::release("de yellow 1.0")).evolutionPointers);
        const rom::GameTables tables = rom::findGameTables(image, facts::release("en yellow 1.0"));
        for (int code = 0; code < 256; ++code) {
            const auto entries = rom::evolutionEntries(image, tables, static_cast<std::uint8_t>(code));
            if (!entries) continue;
            EXPECT_LT(bytesOf(*entries).size(), std::size_t(rom::kLongestEvolutionEntries));
            for (const rom::EvolutionEntry& entry : *entries) {
                EXPECT_GE(rom::codeToSpeciesIndex(entry.species).value_or(0), 1);
            }
            const auto received = rom::receivedPokemon(image, tables, static_cast<std::uint8_t>(code), {});
            if (received && received->evolved) {
                EXPECT_GE(rom::codeToSpeciesIndex(received->species).value_or(0), 1);
            }
        }
    }
}

} // namespace
