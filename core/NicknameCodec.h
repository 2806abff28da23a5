#pragma once

#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeRecords.h"
#include "core/Utf8.h"

#include <string>
#include <string_view>

namespace rom {

// The most characters a nickname of the release holds: as many as the game
// shows (ten; five kana, four in Japanese Blue and Yellow). The name box
// takes no more, and a save writes no more.
std::size_t longestNickname(const Release& release);

// How the release shows one stored code ("#" for a code with no character).
std::string_view decodeEntry(CharacterSet set, std::uint8_t code);

// The stored nickname from +3 up to the terminator, decoded with the
// release's characters. It reads no further than the game shows: it stops
// once it holds the layout's number of characters (a code such as "HIRO"
// may take it past that), and at the end of the image.
std::string readNickname(const RomImage& image, const Release& release, Offset tradeOffset);

// The stored nickname as the name box shows it: its first characters, as
// many as the game shows.
std::string shownNickname(const RomImage& image, const Release& release, Offset tradeOffset);

// Typed text without its leading spaces and control characters (bytes of
// value 0x20 or less); trailing ones stay.
std::string trimNickname(std::string_view typed);

// True when the release can write this one typed character (UTF-8).
bool canWriteCharacter(const Release& release, std::string_view character);

// The codes a save writes for the trimmed text: a character at a time, no
// more than longestNickname (the rest cut), then terminators to the end of
// the field. Nothing when the text holds a character the release cannot write.
std::optional<NicknameCodes> encodeNickname(const Release& release, std::string_view trimmed);

} // namespace rom
