#pragma once

#include "core/GameRead.h"
#include "core/RomImage.h"
#include "core/TradeTexts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rom {

// The words more than one face shows, in one place: the window and the page
// show the same boxes and panels, and the file layer and the page refuse a
// file in the same words. Line breaks are "\n"; a face that writes them
// otherwise turns them into its own.

// A message box: its caption and its text.
struct Message {
    std::string_view caption;
    std::string_view text;
};

// The first status panel until a ROM is loaded, and the about window's line.
inline constexpr std::string_view kCreditText = "Kelvane by the Marrowick team";

// The second status panel: before any open, and after a file that is no ROM
// Kelvane edits.
inline constexpr std::string_view kNoRomText = "No ROM Loaded";
inline constexpr std::string_view kInvalidRomText = "Invalid ROM";

inline constexpr Message kInvalidRomMessage{
    "Warning", "Invalid ROM.\nPlease select a Pok\u00e9mon Red, Blue or Yellow ROM."};
inline constexpr Message kUnwritableNameMessage{
    "Warning", "The nickname holds a character this game cannot write.\nPlease change it and save again."};
inline constexpr Message kSavedMessage{"Information", "Trade Data saved successfully!"};

// The files an open offers: the description the window's dialog and the
// page's picker show, and the endings of the files it lists.
inline constexpr std::string_view kRomFilesDescription = "Gameboy ROMs (*.gb,*.gbc)";
inline constexpr std::array<std::string_view, 2> kRomFileEndings{".gb", ".gbc"};

// Why a file larger than any cartridge is not read.
static_assert(kLargestRomSize == 8 << 20, "the reason below names the size");
inline constexpr std::string_view kTooLargeReason = "It is larger than 8 MiB, the largest Game Boy cartridge";

// Before saving over the file another program changed, or replaced by a
// file of its own, since it was opened or last saved: a question with the
// file's name, answered Yes (overwrite it) or No (keep it).
struct Question {
    std::string_view caption;
    std::string text;
};
Question changedFileQuestion(std::string_view file);
Question replacedFileQuestion(std::string_view file);

// The game's view of a trade (core/TradeScene.h): the captions of the
// trader's five texts, in TradeTextKind order.
inline constexpr std::array<std::string_view, kTradeTextKinds> kTradeTextCaptions{
    "Asks", "Declined", "Wrong Pok\u00e9mon", "Thanks", "After the trade"};

// What a face shows in place of a part of the game's view it cannot draw:
// the part missing, then the problem's sentence on the next line ("No
// picture\nThe code names no species.").
inline constexpr std::string_view kNoPictureText = "No picture";
inline constexpr std::string_view kNoFontText = "No font";
std::string placeholderText(std::string_view missing, ReadProblem problem);

// The names of the Dialog list's options where no sentence of the trader's
// names them: "Set 2" for a set whose words have none, "Set 2: " and the
// problem for one whose words cannot be read, and the value a record stores
// that names no set, kept as it is: "Stored value 7 (0x07), kept".
std::string dialogSetLabel(std::uint8_t set);
std::string unreadDialogSetName(std::uint8_t set, ReadProblem problem);
std::string keptDialogName(std::uint8_t value);

// What a face says beside the offered Pokémon where the game evolves it as
// soon as the player receives it: "evolves into GOLEM at once".
std::string evolvesAtOnceText(std::string_view evolvedName);

// The first status panel while a trade is shown: "Trade Data Offset: $71B89".
std::string offsetStatusText(Offset offset);

// A file that could not be read or written, and why: "Cannot read file
// red.gb:\nIt is a folder, not a ROM file."
std::string fileErrorText(std::string_view action, std::string_view file, std::string_view reason);

} // namespace rom
