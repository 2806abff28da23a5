#pragma once

#include "Release.h"
#include "RomImage.h"
#include "TradeRecords.h"

#include <array>
#include <string>
#include <string_view>

namespace rom {

// How the release shows one stored code ("#" for a code with no character).
std::string_view decodeEntry(CharacterSet set, std::uint8_t code);

// The stored nickname from +3 up to the terminator, decoded with the
// release's characters. It reads no further than the game shows: it stops
// once it holds the layout's number of characters (a code such as "HIRO"
// may take it past that), and at the end of the image.
std::string readNickname(const RomImage& image, const Release& release, Offset tradeOffset);

// Typed text without its leading spaces and control characters (bytes of
// value 0x20 or less); trailing ones stay.
std::string trimNickname(std::string_view typed);

// English: the trimmed text padded on the right with "@" to ten bytes; a
// longer text is not cut.
std::string padNickname(std::string_view trimmed);

// English: the ten one-byte pieces that are encoded, the first ten bytes of
// the padded text.
inline constexpr std::size_t kEnglishNameLength = 10;
using NicknamePieces = std::array<std::string, kEnglishNameLength>;
NicknamePieces splitNickname(std::string_view trimmed);

// English: each piece becomes the highest code whose encode-table entry
// equals it, or 0x25 when none does (any byte of a multi-byte character).
NicknameCodes nicknameToCodes(const NicknamePieces& pieces);

// True when the release can write this one typed character (UTF-8). The
// English games take anything: they write a byte at a time.
bool canWriteCharacter(const Release& release, std::string_view character);

// The codes a save writes for the trimmed text: English a byte at a time as
// above; the other sets a character at a time, then terminators to the end
// of the field. Nothing when the text holds a character the release cannot
// write.
std::optional<NicknameCodes> encodeNickname(const Release& release, std::string_view trimmed);

// The length in bytes of the UTF-8 character that starts with `lead`.
std::size_t characterLength(unsigned char lead);

} // namespace rom
