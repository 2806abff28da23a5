#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"

#include <cstdint>
#include <span>
#include <vector>

namespace rom {

// How a species evolves, as the first byte of one of its evolution entries
// says. 0 ends the entries.
enum class EvolutionKind : std::uint8_t {
    Level = 1, // 3 bytes: kind, level, species
    Item = 2,  // 4 bytes: kind, item, level, species
    Trade = 3, // 3 bytes: kind, level, species
};

struct EvolutionEntry {
    EvolutionKind kind;
    std::uint8_t item; // Item only; 0 otherwise
    std::uint8_t level;
    std::uint8_t species;
};

// The most bytes one species' evolution entries are read from, their end
// included: the games' longest (three item evolutions) take 13.
inline constexpr Offset kLongestEvolutionEntries = 64;

// The evolution entries at `at`, up to their end: each of a kind the games
// have, naming a species of the species lists. Read within the image, the
// bank of `at` and kLongestEvolutionEntries bytes; a problem for entries
// that run past one, hold another kind or name no species.
GameRead<std::vector<EvolutionEntry>> readEvolutionEntries(const RomImage& image, Offset at);

// The evolution entries of species `code` (1 ... the release's count of
// them), at the address the evolution table gives in its own bank.
GameRead<std::vector<EvolutionEntry>> evolutionEntries(const RomImage& image, const GameTables& tables,
                                                       std::uint8_t code);

// What the player ends with after an in-game trade.
struct ReceivedPokemon {
    std::uint8_t species; // the species offered, or the one the game evolved it into
    bool evolved;         // the game evolved it at once
    bool renamed;         // its nickname was its old species' name: it now bears the new one's
    // Where it evolved, the lowest level at which the game evolves it: the
    // received Pokémon has the level of the one the player gives. 1 in every
    // release, so whatever the player gives; 0 where it did not evolve.
    std::uint8_t fromLevel = 0;
};

// The Pokémon the player receives for species `offered` (the record's +1)
// nicknamed `nickname` (the codes the record's name field holds or will
// hold, up to its terminator or the field's end), as the game makes it: where
// the release's check passes (TradeEvolutionRule), a first evolution entry of
// the trade kind evolves it, and a nickname equal to the old species' name
// becomes the new one's. Where the check does not pass, no entry is read.
// A problem where the release's check is not known, or where the check
// passes and the names or the entries cannot be read: never a guess.
GameRead<ReceivedPokemon> receivedPokemon(const RomImage& image, const GameTables& tables, std::uint8_t offered,
                                          std::span<const std::uint8_t> nickname);

} // namespace rom
