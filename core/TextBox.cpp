#include "core/TextBox.h"

#include "core/Shades.h"

namespace rom {

namespace {

constexpr int kBoxWidth = kTextBoxColumns * kTilePixels;
constexpr int kBoxHeight = kTextBoxRows * kTilePixels;

using Line = std::vector<std::uint8_t>;

// The codes of each line, two lines a box.
std::vector<std::array<Line, 2>> linesOf(const TradeText& text, bool& leftOut)
{
    // There is a box from the start, so a text without codes still gives one empty box.
    std::vector<std::array<Line, 2>> boxes(1);
    std::size_t line = 0;
    const auto nextBox = [&] {
        // The flag is set as soon as a mark asks for one box too many, even when no character
        // follows it.
        if (boxes.size() == kMostTextBoxes) {
            leftOut = true;
            return false;
        }
        boxes.emplace_back();
        line = 0;
        return true;
    };
    for (const std::uint8_t code : text.codes) {
        if (code == kNewBoxMark) {
            if (!nextBox()) break;
        } else if (code == kNewLineMark) {
            // The second line break in a box opens the next one: A, break, B, break, C puts A and
            // B in the first box and C on the first line of the second. When no box may be added
            // the loop ends, so line never indexes past 1.
            if (++line == 2 && !nextBox()) break;
        } else {
            boxes.back()[line].push_back(code);
        }
    }
    return boxes;
}

TextCell tileCell(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    const auto tile = fontTile(image, tables, code);
    if (!tile) return {TextCell::Shows::StandIn, code, {}};
    return {TextCell::Shows::Tile, code, *tile};
}

TextBox boxOf(const RomImage& image, const GameTables& tables, const std::array<Line, 2>& lines)
{
    TextBox box;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const int row = kTextLineRows[line];
        int column = kFirstTextColumn;
        for (const std::uint8_t code : lines[line]) {
            if (column == kFirstTextColumn + kTextColumns) break; // past the box's edge
            const DrawnCharacter drawn = drawnCharacter(tables.data(), code);
            box.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                tileCell(image, tables, drawn.code);
            if (drawn.markAbove) {
                const TextCell mark = tileCell(image, tables, *drawn.markAbove);
                // Marks go on rows 1 and 3, which hold no text, so they cannot overwrite a
                // character.
                if (mark.shows == TextCell::Shows::Tile) {
                    box.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column)] = mark;
                }
            }
            ++column;
        }
    }
    return box;
}

// Paints into a picture it does not own. Nothing is clipped: the picture must outlive the canvas,
// have its shades sized beforehand and contain every shape drawn.
class Canvas {
public:
    explicit Canvas(Picture& picture) : picture_(picture) {}

    void fill(int left, int top, int width, int height, std::uint8_t shade)
    {
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                picture_.shades[static_cast<std::size_t>(y * picture_.width() + x)] = shade;
            }
        }
    }

    void border(int top)
    {
        // With 8-pixel tiles a box is 160 by 48, so the frame is 154 by 42 and starts 3 pixels in.
        const int left = kTextBoxBorderInset;
        const int upper = top + kTextBoxBorderInset;
        const int width = kBoxWidth - 2 * kTextBoxBorderInset;
        const int height = kBoxHeight - 2 * kTextBoxBorderInset;
        const int thick = kTextBoxBorderWidth;
        fill(left, upper, width, thick, kBlack);
        fill(left, upper + height - thick, width, thick, kBlack);
        fill(left, upper, thick, height, kBlack);
        fill(left + width - thick, upper, thick, height, kBlack);
    }

    void tile(const FontTile& tile, int left, int top)
    {
        for (int y = 0; y < kTilePixels; ++y) {
            const std::uint8_t row = tile[static_cast<std::size_t>(y)];
            if (row == 0) continue;
            std::uint8_t* pixel = &picture_.shades[static_cast<std::size_t>((top + y) * picture_.width() + left)];
            for (int x = 0; x < kTilePixels; ++x) {
                // The highest bit is the leftmost pixel, so a row of 0x81 blackens the first and
                // the last of eight. Clear bits leave what is already there.
                if (row & (0x80 >> x)) pixel[x] = kBlack;
            }
        }
    }

    // A hollow square one pixel inside the tile.
    void standIn(int left, int top)
    {
        // For an 8-pixel tile the side is 6, so the square covers pixels 1 to 6 and its far edges
        // lie at offset 6.
        const int side = kTilePixels - 2;
        fill(left + 1, top + 1, side, 1, kDarkGrey);
        fill(left + 1, top + side, side, 1, kDarkGrey);
        fill(left + 1, top + 1, 1, side, kDarkGrey);
        fill(left + side, top + 1, 1, side, kDarkGrey);
    }

private:
    Picture& picture_;
};

} // namespace

GameRead<LaidOutText> layOutText(const RomImage& image, const GameTables& tables, const TradeText& text)
{
    if (!tables.font) return ReadProblem::TableNotFound;
    LaidOutText laid;
    // linesOf also sets boxesLeftOut, through the reference it is given.
    for (const auto& lines : linesOf(text, laid.boxesLeftOut)) laid.boxes.push_back(boxOf(image, tables, lines));
    laid.picture = drawTextBoxes(laid.boxes);
    return laid;
}

Picture drawTextBoxes(const std::vector<TextBox>& boxes)
{
    Picture picture{kTextBoxColumns, kTextBoxRows * static_cast<int>(boxes.size()), {}};
    // The shades must have their full size before the canvas writes by index, and starting white
    // means empty cells need no drawing.
    picture.shades.assign(static_cast<std::size_t>(picture.width() * picture.height()), kWhite);
    Canvas canvas(picture);
    for (std::size_t at = 0; at < boxes.size(); ++at) {
        // Boxes stack without a gap, so each starts a whole box height below the one before.
        const int top = static_cast<int>(at) * kBoxHeight;
        canvas.border(top);
        for (int row = 0; row < kTextBoxRows; ++row) {
            for (int column = 0; column < kTextBoxColumns; ++column) {
                const TextCell& cell = boxes[at].at(row, column);
                const int left = column * kTilePixels;
                const int upper = top + row * kTilePixels;
                switch (cell.shows) {
                case TextCell::Shows::Nothing: break;
                case TextCell::Shows::Tile: canvas.tile(cell.tile, left, upper); break;
                case TextCell::Shows::StandIn: canvas.standIn(left, upper); break;
                }
            }
        }
    }
    return picture;
}

} // namespace rom
