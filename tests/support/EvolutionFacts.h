#pragma once

#include "core/RomImage.h"
#include "tests/support/ReleaseFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What every official release does with a Pokémon received in an in-game
// trade (tests/data/evolution.tsv): where its evolution table lies, and which
// received species its game evolves at once. A rule the facts predict ('~')
// is taken as it stands; an offset they do not know ('?') is empty.
namespace facts {

struct TradeEvolutionFacts {
    enum class Kind { None, Name, Species, Unknown };
    Kind kind = Kind::Unknown;
    bool predicted = false;
    std::vector<std::vector<std::uint8_t>> namePrefixes; // "name:86|928F": {0x86}, {0x92, 0x8F}
    std::vector<std::uint8_t> speciesCodes;              // "species:26,27,29,93"
};

struct EvolutionFacts {
    std::string language, game, revision;
    bool built = false;
    std::optional<rom::Offset> pointers; // evos_moves_pointers
    int count = 0;                       // evos_moves_count
    TradeEvolutionFacts tradeEvolution;
};

const std::vector<EvolutionFacts>& evolution();

// The facts of the release; throws std::invalid_argument for one the facts
// do not have.
const EvolutionFacts& evolution(const ReleaseFacts& release);

} // namespace facts
