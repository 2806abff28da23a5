#include "core/TradeEvolution.h"

#include "core/SpeciesNames.h"
#include "core/SpeciesTable.h"
#include "core/TradeRecords.h"

#include <algorithm>
#include <array>
#include <optional>

namespace rom {

namespace {

constexpr std::uint8_t kEntriesEnd = 0;
constexpr std::size_t kLongestEntry = 4;

// The bytes of an entry of `kind`, its kind byte included; nothing for a
// kind the games do not have.
std::optional<Offset> entryLength(std::uint8_t kind)
{
    if (kind == static_cast<std::uint8_t>(EvolutionKind::Level)) return 3;
    if (kind == static_cast<std::uint8_t>(EvolutionKind::Item)) return 4;
    if (kind == static_cast<std::uint8_t>(EvolutionKind::Trade)) return 3;
    return std::nullopt;
}

bool startsWith(std::span<const std::uint8_t> name, std::span<const std::uint8_t> prefix)
{
    return name.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), name.begin());
}

// Whether the release's check sends the game on to the species' evolution
// entries.
GameRead<bool> checkPasses(const RomImage& image, const GameTables& tables, std::uint8_t offered)
{
    const TradeEvolutionRule& rule = tables.data().tradeEvolution;
    switch (rule.kind) {
    case TradeEvolutionRule::Kind::Never: return false;
    case TradeEvolutionRule::Kind::NamePrefixes: {
        // The name as the game's names table holds it: a modified game's own.
        const auto name = speciesNameCodes(image, tables, offered);
        if (!name) return *name.problem();
        return std::any_of(rule.namePrefixes.begin(), rule.namePrefixes.end(),
                           [&](std::span<const std::uint8_t> prefix) { return startsWith(*name, prefix); });
    }
    case TradeEvolutionRule::Kind::SpeciesCodes:
        return std::find(rule.speciesCodes.begin(), rule.speciesCodes.end(), offered) != rule.speciesCodes.end();
    case TradeEvolutionRule::Kind::Unknown: return ReadProblem::TradeEvolutionUnknown;
    }
    return ReadProblem::TradeEvolutionUnknown;
}

} // namespace

GameRead<std::vector<EvolutionEntry>> readEvolutionEntries(const RomImage& image, Offset at)
{
    // The game reads the entries with their bank in the window: past its end
    // lies no part of them.
    const Offset bankEnd = (bankOf(at) + 1) * kBankSize;
    const Offset boundEnd = at + kLongestEvolutionEntries;
    const auto byteAt = [&](Offset offset) -> GameRead<std::uint8_t> {
        if (offset >= boundEnd) return ReadProblem::NoEvolutionEnd;
        const auto byte = offset < bankEnd ? image.readByte(offset) : std::nullopt;
        if (!byte) return ReadProblem::OutsideImage;
        return *byte;
    };
    std::vector<EvolutionEntry> entries;
    for (Offset next = at;;) {
        const auto kind = byteAt(next);
        if (!kind) return *kind.problem();
        if (*kind == kEntriesEnd) return entries;
        const auto length = entryLength(*kind);
        if (!length) return ReadProblem::UnknownEvolutionKind;
        std::array<std::uint8_t, kLongestEntry> bytes{*kind};
        for (Offset i = 1; i < *length; ++i) {
            const auto byte = byteAt(next + i);
            if (!byte) return *byte.problem();
            bytes[static_cast<std::size_t>(i)] = *byte;
        }
        const auto evolution = static_cast<EvolutionKind>(*kind);
        const EvolutionEntry entry = evolution == EvolutionKind::Item
                                         ? EvolutionEntry{evolution, bytes[1], bytes[2], bytes[3]}
                                         : EvolutionEntry{evolution, 0, bytes[1], bytes[2]};
        if (codeToSpeciesIndex(entry.species).value_or(0) == 0) return ReadProblem::NoSuchSpecies;
        entries.push_back(entry);
        next += *length;
    }
}

GameRead<std::vector<EvolutionEntry>> evolutionEntries(const RomImage& image, const GameTables& tables,
                                                       std::uint8_t code)
{
    if (code == 0 || code > tables.data().evolutionPointersCount) return ReadProblem::NoSuchSpecies;
    if (!tables.evolutionPointers) return ReadProblem::TableNotFound;
    const auto address = readAddress(image, *tables.evolutionPointers + (code - 1) * kAddressBytes);
    const auto entries = address ? bankOffset(bankOf(*tables.evolutionPointers), *address) : std::nullopt;
    if (!entries) return ReadProblem::OutsideImage;
    return readEvolutionEntries(image, *entries);
}

GameRead<ReceivedPokemon> receivedPokemon(const RomImage& image, const GameTables& tables, std::uint8_t offered,
                                          std::span<const std::uint8_t> nickname)
{
    const ReceivedPokemon kept{offered, false, false};
    const auto passes = checkPasses(image, tables, offered);
    if (!passes) return *passes.problem();
    if (!*passes) return kept;
    // Read whole, as the game reads them when a Pokémon levels up: entries
    // that do not read are no evolution table's, and say nothing.
    const auto entries = evolutionEntries(image, tables, offered);
    if (!entries) return *entries.problem();
    // The game looks no further than the first entry: a trade evolves the
    // Pokémon, any other kind ends the check.
    if (entries->empty() || entries->front().kind != EvolutionKind::Trade) return kept;
    const EvolutionEntry& trade = entries->front();
    // A nickname of the trader's choosing stays; one that is the old
    // species' name, code for code up to the terminator, becomes the new
    // species' name.
    const auto oldName = speciesNameCodes(image, tables, offered);
    if (!oldName) return *oldName.problem();
    const auto nicknameEnd = std::find(nickname.begin(), nickname.end(), kTerminator);
    const bool renamed = std::equal(nickname.begin(), nicknameEnd, oldName->begin(), oldName->end());
    // No Pokémon is below level 1: an entry of level 0 is one of level 1.
    return ReceivedPokemon{trade.species, true, renamed, std::max<std::uint8_t>(trade.level, 1)};
}

} // namespace rom
