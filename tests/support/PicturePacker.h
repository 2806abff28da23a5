#pragma once

#include <cstdint>
#include <vector>

// A packer of front pictures into the games' form, written from
// tests/data/pictures.md apart from the core's decoder, so that the decoder
// is checked against the description and not against itself.
namespace pictures {

// Pixels row by row from the top left, one shade 0 ... 3 each.
struct Pixels {
    int widthTiles = 0;
    int heightTiles = 0;
    std::vector<std::uint8_t> shades;

    int width() const { return widthTiles * 8; }
    int height() const { return heightTiles * 8; }
};

enum class Mode { A, B, C };

struct PackOptions {
    Mode mode = Mode::A;
    bool plane1First = false;
    // The longest run of zero pairs written as one run: a longer one is
    // written as several (a run, an empty list of literals, the next run).
    long long longestRun = 1LL << 40;
    // A plane's last run written longer than the plane has pairs left.
    bool overlongLastRun = false;
};

// The packed picture: the size byte, then the bit stream, padded with zero
// bits to a whole byte.
std::vector<std::uint8_t> pack(const Pixels& pixels, const PackOptions& options);

// A picture of `widthTiles` × `heightTiles` tiles with shades drawn from
// `seed`: blank stretches between patterned ones, so that both runs and
// literals are needed.
Pixels samplePixels(int widthTiles, int heightTiles, unsigned seed);

} // namespace pictures
