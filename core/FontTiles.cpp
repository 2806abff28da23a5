/*
 * Looks up a code's 8-byte tile in the image's font, and splits voiced kana into a plain code and
 * a mark.
 */
#include "core/FontTiles.h"

namespace rom {

namespace {

constexpr Offset kTileBytes = 8;

} // namespace

GameRead<FontTile> fontTile(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    const GameData& data = tables.data();
    // The space is answered first because it needs neither a known font offset nor a code inside
    // the font's range.
    if (code == kSpaceCode) return FontTile{};
    if (code < data.fontFirstCode || code - data.fontFirstCode >= data.fontTiles) return ReadProblem::NotInFont;
    if (!tables.font) return ReadProblem::TableNotFound;
    const Offset at = *tables.font + (code - data.fontFirstCode) * kTileBytes;
    if (!image.holds(at, kTileBytes)) return ReadProblem::OutsideImage;
    FontTile tile{};
    switch (data.fontFormat) {
    case FontFormat::OneBitPerPixel:
        for (Offset row = 0; row < kTileBytes; ++row) tile[static_cast<std::size_t>(row)] = *image.readByte(at + row);
        break;
    }
    return tile;
}

DrawnCharacter drawnCharacter(const GameData& data, std::uint8_t code)
{
    for (const VoicedKana& run : data.voicedKana) {
        if (code >= run.first && code <= run.last) {
            // The distance into the run carries over: with first 10 and base 40, code 12 draws
            // tile code 42.
            return {static_cast<std::uint8_t>(run.base + (code - run.first)), run.mark};
        }
    }
    return {code, std::nullopt};
}

} // namespace rom
