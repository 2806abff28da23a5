#pragma once

#include "Release.h"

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

// The English writing table, matched a byte of typed text at a time: the
// decode table with "@" at the terminator and no entry for the layout space
// 0x1F or the multiplication sign 0xF1.
const CharacterTable& englishEncodeTable();

// The code a set writes for one typed character (UTF-8), for the sets that
// write a character at a time; nothing when the set has no such character.
std::optional<std::uint8_t> codeOfCharacter(CharacterSet set, std::string_view character);

// The text of a stored name's codes (the terminator not among them). Kana
// codes that both scripts share take the script of their neighbours.
std::string decodeName(CharacterSet set, std::span<const std::uint8_t> codes);

// True for the sets that write a character at a time; English writes a byte
// of typed text at a time, the way the original editor did.
bool writesByCharacter(CharacterSet set);

} // namespace rom
