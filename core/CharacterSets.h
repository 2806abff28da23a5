#pragma once

#include "core/Release.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rom {

// One UTF-8 string per code. An empty entry is a code with no character of
// its own: it shows as "#" and no typed character becomes it.
using CharacterTable = std::array<std::string_view, 256>;

// How a code of a stored name is shown.
const CharacterTable& decodeTable(CharacterSet set);

// The code a set writes for one typed character (UTF-8); nothing when the
// set has no such character.
std::optional<std::uint8_t> codeOfCharacter(CharacterSet set, std::string_view character);

// The text of a stored name's codes (the terminator not among them). Kana
// codes that both scripts share take the script of their neighbours.
std::string decodeName(CharacterSet set, std::span<const std::uint8_t> codes);

} // namespace rom
