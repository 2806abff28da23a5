#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rom {

// The codes of the name the game gives species code `code` (1 ... the
// release's number of name fields), up to its padding; a name that fills
// its field has none.
GameRead<std::vector<std::uint8_t>> speciesNameCodes(const RomImage& image, const GameTables& tables,
                                                     std::uint8_t code);

// The same name as text, in the release's characters.
GameRead<std::string> speciesName(const RomImage& image, const GameTables& tables, std::uint8_t code);

} // namespace rom
