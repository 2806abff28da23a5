#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

// The five things a trader says, in the order the game keeps them.
enum class TradeTextKind { Asks, Declined, WrongPokemon, Thanks, AfterTrade };
inline constexpr int kTradeTextKinds = 5;

// The stored dialog byte of a trade record; nothing outside the image.
std::optional<std::uint8_t> readDialogByte(const RomImage& image, Offset tradeOffset);

// Whether a stored dialog value names one of the game's sets of trader's
// words (0, 1 or 2). Any other value is shown as it is and kept.
bool namesDialogSet(std::uint8_t dialog);

// The most script bytes one text reads, far texts included: a trader's
// words take a few hundred.
inline constexpr int kLongestTextScript = 2048;

// A text as the game's codes: the codes of the characters it draws, and
// these marks, which are never drawn.
inline constexpr std::uint8_t kNewLineMark = 0x4F; // the next line of the box
inline constexpr std::uint8_t kNewBoxMark = 0x51;  // the box cleared, its first line
inline constexpr std::uint8_t kPlayerMark = 0x52;  // the player's name
inline constexpr std::uint8_t kRivalMark = 0x53;   // the rival's name
inline constexpr std::uint8_t kUnshownMark = 0x50; // something the reader could not show

struct TradeText {
    std::vector<std::uint8_t> codes;
    // Why the text stops before its end, after an unshown mark; nothing for
    // a text read to its end.
    std::optional<ReadProblem> cutShort;
};

// The codes the text names the two species by (text_ram): the names as the
// game gives them; nothing shows as an unshown mark.
struct TextNames {
    std::optional<std::vector<std::uint8_t>> given;
    std::optional<std::vector<std::uint8_t>> received;
};

// Runs the text script at `at`, as the game prints it: strings, the two
// species' names, at most one level of far text, up to the script's end.
// Never reads outside the image, past the end of a script's bank or more
// than kLongestTextScript bytes; a text that would is cut short.
TradeText runTextScript(const RomImage& image, const GameData& data, Offset at, const TextNames& names);

// What the trader of dialog set `dialogSet` says at `kind`, naming the
// species the player gives and the one received by their names in the
// image; a species without a code (its record outside the image) or
// without a name there shows as an unshown mark. Nothing when the set or
// its text's address cannot be read.
GameRead<TradeText> readTradeText(const RomImage& image, const GameTables& tables, std::uint8_t dialogSet,
                                  TradeTextKind kind, std::optional<std::uint8_t> givenSpecies,
                                  std::optional<std::uint8_t> receivedSpecies);

// What stands in the text for the player's and the rival's names, which the
// image does not hold, and for what the reader could not show.
inline constexpr std::string_view kPlayerStandIn = "<PLAYER>";
inline constexpr std::string_view kRivalStandIn = "<RIVAL>";
inline constexpr std::string_view kUnshownStandIn = "[?]";

// A text as UTF-8, in the release's characters: "\n" for a new line of the
// box, "\n\n" for a new box, the stand-ins above for the names.
std::string textOf(const Release& release, const TradeText& text);

// The first sentence of a text as textOf gives it, on one line: up to its
// first run of sentence marks (. ! ? and the full-width 。！？) that ends the
// text, stands before a blank or a line break, or ends in a full-width
// mark; its line and box breaks
// as single blanks. The whole text, so joined, when no sentence ends in it.
// What names a dialog set where the user chooses one.
std::string firstSentence(std::string_view text);

} // namespace rom
