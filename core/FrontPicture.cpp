#include "core/FrontPicture.h"

#include "core/SpeciesTable.h"

#include <algorithm>
#include <array>
#include <limits>

namespace rom {

namespace {

constexpr int kLargestSizeNibble = kPictureBoxTiles;
constexpr int kPairsPerByte = 4;
// Counting more ones than this before a run's length means a run longer
// than any plane; the length's bits are still read, but no longer summed.
constexpr int kLongestRunPrefix = 24;

// The packed picture's bits, most significant first, never past `end`.
class BitReader {
public:
    BitReader(const RomImage& image, Offset from, Offset end) : image_(image), next_(from), end_(end) {}

    std::optional<unsigned> bit()
    {
        if (left_ == 0) {
            if (next_ >= end_) return std::nullopt;
            const auto byte = image_.readByte(next_++);
            if (!byte) return std::nullopt;
            current_ = *byte;
            left_ = 8;
        }
        --left_;
        return (current_ >> left_) & 1U;
    }

    std::optional<unsigned> bits(int count)
    {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            const auto b = bit();
            if (!b) return std::nullopt;
            value = value << 1 | *b;
        }
        return value;
    }

private:
    const RomImage& image_;
    Offset next_;
    Offset end_;
    std::uint8_t current_ = 0;
    int left_ = 0;
};

// A plane: per tile column, one byte per pixel row (8 pixels, bit 7 left).
using Plane = std::vector<std::uint8_t>;

struct Shape {
    int widthTiles;
    int heightTiles;
    int rows() const { return heightTiles * kTilePixels; }
    int bytes() const { return widthTiles * rows(); }
    int pairs() const { return bytes() * kPairsPerByte; }
};

// Pairs fill a tile column's rows top to bottom at bits 7-6, then 5-4, 3-2
// and 1-0, before the next tile column.
void putPair(Plane& plane, const Shape& shape, int index, unsigned pair)
{
    const int perColumn = shape.rows() * kPairsPerByte;
    const int column = index / perColumn;
    const int inColumn = index % perColumn;
    const int position = inColumn / shape.rows();
    const int row = inColumn % shape.rows();
    plane[static_cast<std::size_t>(column * shape.rows() + row)] |=
        static_cast<std::uint8_t>(pair << (6 - 2 * position));
}

// The length of a run of zero pairs: k ones, a zero, then k + 1 bits.
std::optional<long long> runLength(BitReader& reader)
{
    int ones = 0;
    for (;;) {
        const auto b = reader.bit();
        if (!b) return std::nullopt;
        if (*b == 0) break;
        ++ones;
    }
    long long value = 0;
    for (int i = 0; i <= ones; ++i) {
        const auto b = reader.bit();
        if (!b) return std::nullopt;
        if (ones <= kLongestRunPrefix) value = value << 1 | *b;
    }
    if (ones > kLongestRunPrefix) return std::numeric_limits<long long>::max();
    return (1LL << (ones + 1)) - 1 + value;
}

// Fills one plane from the stream; false when the stream ends first.
bool unpackPlane(BitReader& reader, Plane& plane, const Shape& shape)
{
    const auto startsLiteral = reader.bit();
    if (!startsLiteral) return false;
    bool literal = *startsLiteral == 1;
    long long index = 0;
    while (index < shape.pairs()) {
        if (!literal) {
            const auto run = runLength(reader);
            if (!run) return false;
            if (*run >= shape.pairs() - index) return true;
            index += *run;
            literal = true;
            continue;
        }
        const auto pair = reader.bits(2);
        if (!pair) return false;
        if (*pair == 0) {
            literal = false;
            continue;
        }
        putPair(plane, shape, static_cast<int>(index), *pair);
        ++index;
    }
    return true;
}

// Along each pixel row, a one bit toggles the value the row carries.
void deltaDecode(Plane& plane, const Shape& shape)
{
    for (int row = 0; row < shape.rows(); ++row) {
        unsigned value = 0;
        for (int column = 0; column < shape.widthTiles; ++column) {
            std::uint8_t& byte = plane[static_cast<std::size_t>(column * shape.rows() + row)];
            std::uint8_t decoded = 0;
            for (int bit = 7; bit >= 0; --bit) {
                value ^= (byte >> bit) & 1U;
                decoded |= static_cast<std::uint8_t>(value << bit);
            }
            byte = decoded;
        }
    }
}

void xorInto(Plane& target, const Plane& source)
{
    for (std::size_t i = 0; i < target.size(); ++i) target[i] ^= source[i];
}

enum class Mode { A, B, C };

std::optional<Mode> readMode(BitReader& reader)
{
    const auto first = reader.bit();
    if (!first) return std::nullopt;
    if (*first == 0) return Mode::A;
    const auto second = reader.bit();
    if (!second) return std::nullopt;
    return *second == 0 ? Mode::B : Mode::C;
}

bool validNibble(int nibble) { return nibble >= 1 && nibble <= kLargestSizeNibble; }

} // namespace

GameRead<Picture> unpackPicture(const RomImage& image, Offset at)
{
    const auto sizeByte = image.readByte(at);
    if (!sizeByte) return ReadProblem::OutsideImage;
    const Shape shape{*sizeByte >> 4, *sizeByte & 0x0F};
    if (!validNibble(shape.widthTiles) || !validNibble(shape.heightTiles)) return ReadProblem::BadPictureSize;

    // The game reads the picture with its bank switched in at 0x4000-0x7FFF:
    // past the bank's last byte lies other memory, not the next bank.
    const Offset bankEnd = (bankOf(at) + 1) * kBankSize;
    const Offset end = std::min({image.size(), at + kLongestPackedPicture, bankEnd});
    // A stream that needs more than the bank holds leaves its bank; one that
    // runs out sooner is cut short.
    const ReadProblem runsOut = end == bankEnd ? ReadProblem::OutsideImage : ReadProblem::PictureCutShort;
    BitReader reader(image, at + 1, end);
    const auto firstIsPlane1 = reader.bit();
    if (!firstIsPlane1) return runsOut;
    std::array<Plane, 2> planes{Plane(static_cast<std::size_t>(shape.bytes())),
                                Plane(static_cast<std::size_t>(shape.bytes()))};
    Plane& first = planes[*firstIsPlane1];
    Plane& second = planes[1 - *firstIsPlane1];
    if (!unpackPlane(reader, first, shape)) return runsOut;
    const auto mode = readMode(reader);
    if (!mode) return runsOut;
    if (!unpackPlane(reader, second, shape)) return runsOut;

    switch (*mode) {
    case Mode::A:
        deltaDecode(first, shape);
        deltaDecode(second, shape);
        break;
    case Mode::B:
        deltaDecode(first, shape);
        xorInto(second, first);
        break;
    case Mode::C:
        deltaDecode(second, shape);
        deltaDecode(first, shape);
        xorInto(second, first);
        break;
    }

    Picture picture{shape.widthTiles, shape.heightTiles, {}};
    picture.shades.resize(static_cast<std::size_t>(picture.width() * picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const auto byte = static_cast<std::size_t>(x / kTilePixels * shape.rows() + y);
            const int bit = 7 - x % kTilePixels;
            const unsigned low = (planes[0][byte] >> bit) & 1U;
            const unsigned high = (planes[1][byte] >> bit) & 1U;
            picture.shades[static_cast<std::size_t>(y * picture.width() + x)] =
                static_cast<std::uint8_t>(low + 2 * high);
        }
    }
    return picture;
}

GameRead<int> pokedexNumber(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    if (code == 0 || code > tables.data().monsterNamesCount) return ReadProblem::NoSuchSpecies;
    if (!tables.pokedexOrder) return ReadProblem::TableNotFound;
    const auto dex = image.readByte(*tables.pokedexOrder + code - 1);
    if (!dex) return ReadProblem::OutsideImage;
    if (*dex == 0) return ReadProblem::NoSuchSpecies;
    return int{*dex};
}

GameRead<Picture> frontPicture(const RomImage& image, const GameTables& tables, std::uint8_t code)
{
    const GameData& data = tables.data();
    const auto dex = pokedexNumber(image, tables, code);
    if (!dex) return *dex.problem();

    // The game takes Mew's entry by its code, not by its number.
    std::optional<Offset> entry;
    if (data.mewApart && code == speciesIndexToCode(kSpeciesCount - 1)) {
        if (!tables.mewBaseStats) return ReadProblem::TableNotFound;
        entry = tables.mewBaseStats;
    } else {
        if (*dex > data.baseStatsCount) return ReadProblem::NoSuchSpecies;
        if (!tables.baseStats) return ReadProblem::TableNotFound;
        entry = *tables.baseStats + (*dex - 1) * data.baseStatsSize;
    }
    const auto sizeByte = image.readByte(*entry + data.sizeByte);
    const auto address = readAddress(image, *entry + data.frontPictureByte);
    if (!sizeByte || !address) return ReadProblem::OutsideImage;
    const auto bank = pictureBank(data, code);
    if (!bank) return ReadProblem::OutsideImage;
    const auto at = bankOffset(*bank, *address);
    if (!at) return ReadProblem::OutsideImage;

    auto picture = unpackPicture(image, *at);
    if (!picture) return picture;
    if (picture->widthTiles != *sizeByte >> 4 || picture->heightTiles != (*sizeByte & 0x0F)) {
        return ReadProblem::BadPictureSize;
    }
    return picture;
}

BoxPlacement placeInBox(int widthTiles, int heightTiles)
{
    return {kPictureBoxTiles - heightTiles, (kPictureBoxTiles + 1 - widthTiles) / 2};
}

} // namespace rom
