#pragma once

#include "core/FontTiles.h"
#include "core/FrontPicture.h"
#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"
#include "core/TradeTexts.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rom {

// The game's text box: 20 × 6 tiles inside a border, two lines of text on
// tile rows 2 and 4 from column 1, 18 characters each, and over each line
// the row where voiced kana get their mark.
inline constexpr int kTextBoxColumns = 20;
inline constexpr int kTextBoxRows = 6;
inline constexpr int kFirstTextColumn = 1;
inline constexpr int kTextColumns = 18;
inline constexpr std::array<int, 2> kTextLineRows{2, 4};
// The border: two black pixels wide, kTextBoxBorderInset pixels inside the
// box's edge.
inline constexpr int kTextBoxBorderInset = 3;
inline constexpr int kTextBoxBorderWidth = 2;
// A hostile text may break its lines thousands of times; the boxes past
// this many are left out of the layout (its words still show them).
inline constexpr int kMostTextBoxes = 32;

// What one tile of a box shows: nothing, a tile of the font (a character,
// or the mark of the voiced kana below it), or the stand-in of a code the
// font does not draw (a name the image does not hold, what the reader
// could not show), a dark grey hollow square.
struct TextCell {
    enum class Shows { Nothing, Tile, StandIn };
    Shows shows = Shows::Nothing;
    std::uint8_t code = 0; // the tile's code, or the code the font does not draw
    FontTile tile{};       // for Tile

    bool operator==(const TextCell&) const = default;
};

struct TextBox {
    std::array<std::array<TextCell, kTextBoxColumns>, kTextBoxRows> cells{};

    const TextCell& at(int row, int column) const
    {
        return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
};

// A text as the game's boxes show it, and drawn: the boxes one under the
// other, each with its border, the tiles' ink black on white, in a picture
// of kTextBoxColumns × kTextBoxRows tiles a box.
struct LaidOutText {
    std::vector<TextBox> boxes;
    bool boxesLeftOut = false; // more than kMostTextBoxes
    Picture picture;
};

// The boxes of `text`, as the game fills them: a line break moves to the
// next line, and where a third line would scroll in, the box it scrolls is
// shown as the next box; a new-box mark clears the box; a line's characters
// past its 18th are not shown. Each code is drawn by drawnCharacter, its
// tile from the image's font (fontTile), a mark in the row above; a code
// without a tile is a stand-in, a mark without one is left out. Nothing when
// the image's font is not known (TableNotFound).
GameRead<LaidOutText> layOutText(const RomImage& image, const GameTables& tables, const TradeText& text);

// The boxes drawn, one under the other.
Picture drawTextBoxes(const std::vector<TextBox>& boxes);

} // namespace rom
