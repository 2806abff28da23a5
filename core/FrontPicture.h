#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/RomImage.h"

#include <cstdint>
#include <vector>

namespace rom {

inline constexpr int kTilePixels = 8;
// A front picture is at most 7 × 7 tiles, the box the game draws it in.
inline constexpr int kPictureBoxTiles = 7;
// The most bytes a packed picture is read from: no picture of at most 7 × 7
// tiles needs nearly as many, and no read goes past them (or the image, or
// the picture's bank).
inline constexpr Offset kLongestPackedPicture = 0x1000;

// A picture as the game shows it: one shade per pixel, row by row from the
// top left, 0 white, 1 light grey, 2 dark grey, 3 black.
struct Picture {
    int widthTiles = 0;
    int heightTiles = 0;
    std::vector<std::uint8_t> shades;

    int width() const { return widthTiles * kTilePixels; }
    int height() const { return heightTiles * kTilePixels; }
    std::uint8_t shade(int x, int y) const { return shades[static_cast<std::size_t>(y * width() + x)]; }
};

// The packed picture at `at`: its size byte, then its bit stream, read only
// from the bank `at` lies in, as the game reads it. Nothing for a size
// nibble of 0 or above 7, a stream that ends (at the image's end or after
// kLongestPackedPicture bytes) before the picture is whole
// (PictureCutShort), or one that needs bytes past its bank's end
// (OutsideImage).
GameRead<Picture> unpackPicture(const RomImage& image, Offset at);

// The Pokédex number of species code `code`, from the Pokédex order.
GameRead<int> pokedexNumber(const RomImage& image, const GameTables& tables, std::uint8_t code);

// The front picture of species code `code`: its base-stats entry (Mew's own
// where the release keeps it apart), the address there, in the bank the
// release's rules give the code. Nothing when the packed picture's size
// differs from the entry's.
GameRead<Picture> frontPicture(const RomImage& image, const GameTables& tables, std::uint8_t code);

// Where the game draws a picture in its 7 × 7-tile box: blank tile rows
// above it and blank tile columns to its left.
struct BoxPlacement {
    int rowsAbove;
    int columnsLeft;
};
BoxPlacement placeInBox(int widthTiles, int heightTiles);

} // namespace rom
