#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rom {

// One row of the species lists: the name as the lists show it and the
// one-byte code the ROM stores. A row's index is its species number
// (0 is "Missingno.", 1 "Bulbasaur" ... 151 "Mew").
struct Species {
    std::string_view name;
    std::uint8_t code;
};

inline constexpr int kSpeciesCount = 152;

// The 152 rows in list order, the same for all three games.
const std::array<Species, kSpeciesCount>& speciesTable();

// The index whose code is `code`; nothing when no row has that code (codes
// such as 0x1F or 0xBF name no species).
std::optional<int> codeToSpeciesIndex(std::uint8_t code);

// The code of row `index`; throws std::out_of_range for an index outside
// 0 ... 151.
std::uint8_t speciesIndexToCode(int index);

// The row the species lists select for a stored code, as every face shows
// it: none for a code the image does not hold or no species has, rather
// than a row of another species.
std::optional<int> speciesRowOf(std::optional<std::uint8_t> code);

// The list name of a stored code's species; nothing where speciesRowOf
// gives no row.
std::optional<std::string_view> speciesNameOf(std::optional<std::uint8_t> code);

} // namespace rom
