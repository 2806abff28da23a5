#pragma once

#include "core/Release.h"
#include "core/RomImage.h"

#include <optional>

namespace rom {

// Where one image keeps the game's tables: the release's own offsets, or,
// where the release does not say, what a search of the image found. Worked
// out once for an opened image and handed to every reader below it.
struct GameTables {
    Release release;
    std::optional<Offset> baseStats{};
    std::optional<Offset> mewBaseStats{}; // only where the release keeps Mew apart
    std::optional<Offset> monsterNames{};
    std::optional<Offset> font{};
    std::optional<Offset> tradeTextPointers{};
    std::optional<Offset> pokedexOrder{};
    std::optional<Offset> evolutionPointers{};

    const GameData& data() const { return release.gameData; }
};

// The searches read at most this many bytes of an image: the largest
// cartridge.
inline constexpr Offset kSearchedBytes = static_cast<Offset>(kLargestRomSize);
// Comparisons a search makes, per byte searched, before it gives up: a
// table is found after a handful.
inline constexpr long long kSearchStepsPerByte = 4;
// Candidates a search checks in depth (by decoding a picture, running the
// trader's texts or reading every species' evolution entries) before it
// gives up.
inline constexpr int kMostCandidates = 64;

// The image's tables: the release's offsets where it gives them (read
// later, inside the image only); otherwise searched for by what they hold:
// - the base stats: Pokédex numbers 1, 2, ... in the entries' number byte;
// - Mew's entry: Pokédex number 151 and a front picture that decodes, of the
//   size the entry says;
// - the species names: a field of Mew's name at Mew's code, and every field
//   a name of the release's characters padded with terminators;
// - the Pokédex order: each species' number at its code;
// - the trader's texts: in the bank of the trade records, three addresses
//   of five addresses of texts that each end within the bound;
// - the evolution table: in one bank other than the first, an address per
//   species code into that bank, each leading to evolution entries that read
//   (readEvolutionEntries: they end within their bound, of the kinds the
//   games have, naming species), at least one species evolving.
// The font is not searched for: where the release does not say, there is none.
GameTables findGameTables(const RomImage& image, const Release& release);

} // namespace rom
