#pragma once

#include "core/RomImage.h"

#include <array>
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

// The first status panel while a trade is shown: "Trade Data Offset: $71B89".
std::string offsetStatusText(Offset offset);

// A file that could not be read or written, and why: "Cannot read file
// red.gb:\nIt is a folder, not a ROM file."
std::string fileErrorText(std::string_view action, std::string_view file, std::string_view reason);

} // namespace rom
