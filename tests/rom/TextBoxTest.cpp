// The game's text box laid out from a text's codes, where the table of
// scene cases does not reach: lines past the box's edge, scrolled and
// cleared boxes, marks without a tile, a font cut short, the border, and
// the bound on a hostile text's boxes.
#include "core/Shades.h"
#include "core/TextBox.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Shows = rom::TextCell::Shows;

constexpr std::uint8_t kA = 0x80;  // A in every Latin set, ア in kana (charsets.md)
constexpr std::uint8_t kB = 0x81;
constexpr std::uint8_t kC = 0x82;
constexpr std::uint8_t kLine = rom::kNewLineMark;
constexpr std::uint8_t kBox = rom::kNewBoxMark;

struct Cell {
    int box, row, column;
    Shows shows;
    std::uint8_t code = 0;
};

// Only the listed cells are checked, so a case has to name the empty cells that matter to it as
// well.
struct Case {
    std::string name;
    Bytes codes;
    int boxes;
    std::vector<Cell> cells;
};

// 17 As, a B, then two Cs past the box's edge.
Bytes overlongLine()
{
    // The parentheses matter: braces would make a list of two bytes, 17 and kA. The text starts at
    // column 1, so the As take columns 1 to 17 and the B column 18, and the last character shown
    // differs from its neighbours on both sides.
    Bytes codes(17, kA);
    for (const std::uint8_t code : {kB, kC, kC}) codes.push_back(code);
    return codes;
}

// Members are initialised in the order they are declared, and each needs the one before: the image
// is made from the built bytes, the tables are found in the image. Reordering the declarations
// would read a member before it exists.
struct Game {
    facts::GameImage built;
    rom::RomImage image;
    rom::GameTables tables;

    explicit Game(const std::string& label)
        : built(facts::makeGameImage(facts::find(label)))
        , image(built.bytes)
        , tables(rom::findGameTables(image, facts::release(label)))
    {
    }
};

// Built on the first call and then shared by the tests that use it, which is sound because it is
// const.
const Game& english()
{
    static const Game game("en red 1.0");
    return game;
}

// Checks the kind of each cell, then the code if it shows something, then the tile's eight bytes
// against the facts' font. A space does not belong here, because its tile is expected to be blank;
// LinesFillTheBoxAsTheGameDoes compares it on its own.
void expectCells(const rom::LaidOutText& laid, const std::vector<Cell>& cells)
{
    for (const Cell& cell : cells) {
        SCOPED_TRACE("box " + std::to_string(cell.box) + " row " + std::to_string(cell.row) + " column " +
                     std::to_string(cell.column));
        // Guards the index below. It leaves only this function, and the cells after it in the list
        // go unchecked.
        ASSERT_LT(std::size_t(cell.box), laid.boxes.size());
        const rom::TextCell& shown = laid.boxes[std::size_t(cell.box)].at(cell.row, cell.column);
        EXPECT_EQ(shown.shows, cell.shows);
        if (cell.shows != Shows::Nothing) {
            EXPECT_EQ(shown.code, cell.code);
        }
        if (cell.shows == Shows::Tile) {
            for (int row = 0; row < 8; ++row) EXPECT_EQ(shown.tile[std::size_t(row)], facts::fontByte(cell.code, row));
        }
    }
}

} // namespace

TEST(TextBox, LinesFillTheBoxAsTheGameDoes)
{
    const Case cases[] = {
        {"an empty text is one empty box", {}, 1, {{0, 2, 1, Shows::Nothing}, {0, 4, 1, Shows::Nothing}}},
        {"two lines on rows 2 and 4 from column 1",
         {kA, kB, kLine, kC},
         1,
         {{0, 2, 1, Shows::Tile, kA}, {0, 2, 2, Shows::Tile, kB}, {0, 2, 0, Shows::Nothing}, {0, 4, 1, Shows::Tile, kC},
          {0, 3, 1, Shows::Nothing}}},
        {"a line's 18 characters fill columns 1 to 18, the rest is not shown",
         overlongLine(),
         1,
         {{0, 2, 17, Shows::Tile, kA}, {0, 2, 18, Shows::Tile, kB}, {0, 2, 19, Shows::Nothing},
          {0, 4, 1, Shows::Nothing}}},
        {"a third line scrolls in: the next box shows it first",
         {kA, kLine, kB, kLine, kC, kLine, kA},
         2,
         {{0, 2, 1, Shows::Tile, kA}, {0, 4, 1, Shows::Tile, kB}, {1, 2, 1, Shows::Tile, kC},
          {1, 4, 1, Shows::Tile, kA}}},
        {"a new box clears the box",
         {kA, kBox, kB, kLine, kC},
         2,
         {{0, 2, 1, Shows::Tile, kA}, {0, 4, 1, Shows::Nothing}, {1, 2, 1, Shows::Tile, kB}, {1, 4, 1, Shows::Tile, kC}}},
        {"a text that starts with a new box shows an empty one first",
         {kBox, kA},
         2,
         {{0, 2, 1, Shows::Nothing}, {1, 2, 1, Shows::Tile, kA}}},
        {"the space is a blank tile, a code the font does not draw a stand-in",
         {rom::kSpaceCode, rom::kPlayerMark, rom::kUnshownMark},
         1,
         {{0, 2, 1, Shows::Tile, rom::kSpaceCode}, {0, 2, 2, Shows::StandIn, rom::kPlayerMark},
          {0, 2, 3, Shows::StandIn, rom::kUnshownMark}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // The space's tile is blank, not the font's.
        std::vector<Cell> cells = each.cells;
        const auto laid = rom::layOutText(english().image, english().tables, {each.codes, std::nullopt});
        ASSERT_TRUE(laid);
        EXPECT_EQ(laid->boxes.size(), std::size_t(each.boxes));
        EXPECT_FALSE(laid->boxesLeftOut);
        EXPECT_EQ(laid->picture.widthTiles, rom::kTextBoxColumns);
        EXPECT_EQ(laid->picture.heightTiles, rom::kTextBoxRows * each.boxes);
        // Cells are passed on one at a time so that a space can be picked out and compared with an
        // empty tile.
        for (const Cell& cell : cells) {
            if (cell.shows == Shows::Tile && cell.code == rom::kSpaceCode) {
                // The one case with a space has a single box, so box 0 is the right one here; the
                // line does not look at cell.box.
                const rom::TextCell& space = laid->boxes[0].at(cell.row, cell.column);
                EXPECT_EQ(space.shows, Shows::Tile);
                EXPECT_EQ(space.tile, rom::FontTile{});
                continue;
            }
            expectCells(*laid, {cell});
        }
    }
}

TEST(TextBox, EachBoxHasItsBorderAndStandInsTheirSquare)
{
    const auto laid =
        rom::layOutText(english().image, english().tables, {{rom::kUnshownMark, kBox, kA}, std::nullopt});
    ASSERT_TRUE(laid);
    ASSERT_EQ(laid->boxes.size(), 2U);
    const rom::Picture& picture = laid->picture;
    for (int box = 0; box < 2; ++box) {
        SCOPED_TRACE(box);
        // A box is 6 rows of 8 pixels, so the second starts at pixel row 48.
        const int top = box * 48;
        // The border: 2 pixels wide, 3 inside the box's edge, 154 × 42.
        for (int x = 0; x < 160; ++x) {
            // Samples the pixel rows around the top and bottom edges, clear of the text. Rows 5
            // and 42 lie just inside the border: there only the sides are black, which fixes the
            // thickness at 2 pixels.
            for (const int y : {0, 1, 2, 3, 4, 5, 42, 43, 44, 45, 47}) {
                const bool border = x >= 3 && x <= 156 && (y == 3 || y == 4 || y == 43 || y == 44);
                const bool side = (x == 3 || x == 4 || x == 155 || x == 156) && y >= 3 && y <= 44;
                EXPECT_EQ(picture.shade(x, top + y), border || side ? rom::kBlack : rom::kWhite) << x << "," << y;
            }
        }
        for (int y = 5; y < 43; ++y) {
            // Samples the columns around both sides. The text starts at x = 8, so none of its ink
            // reaches them, and columns 2, 5, 154 and 157 must be white.
            for (const int x : {2, 3, 4, 5, 154, 155, 156, 157}) {
                const bool side = x == 3 || x == 4 || x == 155 || x == 156;
                EXPECT_EQ(picture.shade(x, top + y), side ? rom::kBlack : rom::kWhite) << x << "," << y;
            }
        }
    }
    // The stand-in: a dark grey square, 6 pixels a side, one inside its tile.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 6;
            const bool edge = inside && (x == 1 || x == 6 || y == 1 || y == 6);
            // Column 1, row 2 of the first box starts at pixel (8, 16).
            EXPECT_EQ(picture.shade(8 + x, 16 + y), edge ? rom::kDarkGrey : rom::kWhite) << x << "," << y;
        }
    }
    // The font's tile in ink, black on white.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool ink = facts::fontByte(kA, y) & (0x80 >> x);
            // The same cell of the second box, 48 pixels further down.
            EXPECT_EQ(picture.shade(8 + x, 48 + 16 + y), ink ? rom::kBlack : rom::kWhite);
        }
    }
}

TEST(TextBox, AVoicedKanasMarkGoesInTheRowAboveOrNowhere)
{
    const Game kana("jp blue 1.0");
    // ガ (05) is カ (85) under ゛ (E5), ポ (43) ホ (9C) under ゜ (E4) (charsets.md).
    const auto laid = rom::layOutText(kana.image, kana.tables, {{0x05, kLine, 0x85, 0x43}, std::nullopt});
    ASSERT_TRUE(laid);
    // A voiced kana takes two cells of one column: the base in the line's own row and the mark in
    // the row above, so the first line's mark lands in row 1 and the second's in row 3. The plain
    // 0x85 on the second line has nothing above it.
    expectCells(*laid, {{0, 2, 1, Shows::Tile, 0x85},
                        {0, 1, 1, Shows::Tile, 0xE5},
                        {0, 3, 1, Shows::Nothing},
                        {0, 4, 1, Shows::Tile, 0x85},
                        {0, 3, 1, Shows::Nothing},
                        {0, 4, 2, Shows::Tile, 0x9C},
                        {0, 3, 2, Shows::Tile, 0xE4},
                        {0, 5, 2, Shows::Nothing}});

    // A font cut short before the marks' tiles: the kana stands, its mark
    // is left out; a code past the image's end is a stand-in.
    const facts::GameDataFacts& data = facts::gameData(facts::find("jp blue 1.0"));
    std::vector<std::uint8_t> bytes = kana.built.bytes;
    // The font starts with code 0x80 and has 8 bytes to a tile, so 0x60 * 8 = 768 bytes are kept,
    // the tiles for 0x80 to 0xDF. The base 0x85 is still there; the mark 0xE5 and the code 0xE8
    // are past the end.
    bytes.resize(static_cast<std::size_t>(*data.font + (0xE0 - 0x80) * 8));
    const rom::RomImage cut(bytes);
    // Uses the tables found in the whole image, so the font's offset is still known and only its
    // bytes are missing. That keeps this apart from a release without a font.
    const auto shortFont = rom::layOutText(cut, kana.tables, {{0x05, 0xE8}, std::nullopt});
    ASSERT_TRUE(shortFont);
    expectCells(*shortFont,
                {{0, 2, 1, Shows::Tile, 0x85}, {0, 1, 1, Shows::Nothing}, {0, 2, 2, Shows::StandIn, 0xE8}});
}

TEST(TextBox, WithoutAFontThereAreNoBoxes)
{
    const Game italian("it red 1.0");
    // The test means something only while no font is found for this image, so that is checked
    // first.
    ASSERT_FALSE(italian.tables.font);
    EXPECT_EQ(rom::layOutText(italian.image, italian.tables, {{kA}, std::nullopt}).problem(),
              rom::ReadProblem::TableNotFound);
}

TEST(TextBox, AHostileTextGetsNoMoreThanTheMostBoxes)
{
    Bytes codes;
    // At two lines to a box, this many lines need more than kMostTextBoxes boxes.
    for (int line = 0; line < 2 * rom::kMostTextBoxes + 7; ++line) codes.insert(codes.end(), {kA, kLine});
    const auto laid = rom::layOutText(english().image, english().tables, {codes, std::nullopt});
    ASSERT_TRUE(laid);
    // The layout still succeeds: it keeps the boxes up to the bound and reports through this flag
    // that some are missing.
    EXPECT_TRUE(laid->boxesLeftOut);
    EXPECT_EQ(laid->boxes.size(), std::size_t(rom::kMostTextBoxes));
    EXPECT_EQ(laid->picture.heightTiles, rom::kTextBoxRows * rom::kMostTextBoxes);
    // One shade is stored for each pixel, 160 by 48 to a box, so the bound on boxes also bounds
    // the memory the picture takes.
    EXPECT_EQ(laid->picture.shades.size(), std::size_t(160 * 48 * rom::kMostTextBoxes));

    Bytes exactly;
    // One line fewer than the bound holds, each with its line mark; the A added after the loop is
    // the last line and has no mark. That makes exactly 2 * kMostTextBoxes lines, which fill the
    // last box without passing the bound.
    for (int line = 0; line < 2 * rom::kMostTextBoxes - 1; ++line) exactly.insert(exactly.end(), {kA, kLine});
    exactly.push_back(kA);
    const auto full = rom::layOutText(english().image, english().tables, {exactly, std::nullopt});
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->boxesLeftOut);
    EXPECT_EQ(full->boxes.size(), std::size_t(rom::kMostTextBoxes));
    // The very last character must be on the second line of the last box, which shows that nothing
    // was dropped at the bound.
    expectCells(*full, {{rom::kMostTextBoxes - 1, 4, 1, Shows::Tile, kA}});
}
