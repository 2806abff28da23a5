#pragma once

#include "RomImage.h"
#include "TradeRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rom {

// The game's character table, one UTF-8 string per code. Reading uses the
// decode table; writing matches against the encode table.
std::string_view decodeEntry(std::uint8_t code);
std::string_view encodeEntry(std::uint8_t code);

// The stored nickname from +3 up to the terminator 0x50. It stops at the end
// of the image with what it has read (empty when +3 lies past the end).
std::string readNickname(const RomImage& image, Offset tradeOffset);

// The nickname box holds at most this many characters.
inline constexpr std::size_t kNicknameBoxCharacters = 10;

// The first `count` characters (Unicode code points) of UTF-8 text, never
// splitting a character.
std::string firstCharacters(std::string_view utf8, std::size_t count);

// Typed text without its leading spaces and control characters (bytes of
// value 0x20 or less); trailing ones stay.
std::string trimNickname(std::string_view typed);

// The trimmed text padded on the right with "@" to ten bytes; a longer text
// is not cut.
std::string padNickname(std::string_view trimmed);

// The ten one-byte pieces that are encoded: the first ten bytes of the padded
// text.
using NicknamePieces = std::array<std::string, kNicknameLength>;
NicknamePieces splitNickname(std::string_view trimmed);

// Each piece becomes the highest code whose encode-table entry equals it, or
// 0x25 when none does (any byte of a multi-byte character, for instance).
NicknameCodes nicknameToCodes(const NicknamePieces& pieces);

} // namespace rom
