/*
 * Packs two-bit pixels into the compressed picture form and makes sample pictures to feed it. pack
 * splits the pixels into two bit planes, encodes them by the chosen mode, and writes the size, the
 * plane order, the first plane, the mode and the second plane into one unbroken stream of bits.
 * Within a plane, runs of zero pairs take turns with literal pairs. The options reach forms of the
 * stream that the plainest packing would not produce.
 */
#include "tests/support/PicturePacker.h"

#include <cstddef>

namespace pictures {

namespace {

// Fills each byte from its top bit down. used_ at 0 means that no byte is open, so the next bit
// starts a new one; bits left over in the last byte stay 0.
class BitWriter {
public:
    void bit(unsigned value)
    {
        if (used_ == 0) bytes_.push_back(0);
        if (value) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> used_);
        used_ = (used_ + 1) % 8;
    }
    void bits(unsigned long long value, int count)
    {
        for (int i = count - 1; i >= 0; --i) bit((value >> i) & 1U);
    }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

// A plane as the form keeps it: per tile column, one byte per pixel row.
using Plane = std::vector<std::uint8_t>;

int rows(const Pixels& p) { return p.height(); }

Plane planeOf(const Pixels& p, int which)
{
    Plane plane(static_cast<std::size_t>(p.widthTiles * rows(p)));
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            const unsigned shade = p.shades[static_cast<std::size_t>(y * p.width() + x)];
            if ((shade >> which) & 1U) {
                // Bytes run down a tile column before going on to the next: in a picture 16 pixels
                // high, x 9 and y 2 is bit 0x40 of byte 18.
                plane[static_cast<std::size_t>(x / 8 * rows(p) + y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return plane;
}

bool pixelBit(const Plane& plane, const Pixels& p, int x, int y)
{
    return (plane[static_cast<std::size_t>(x / 8 * rows(p) + y)] >> (7 - x % 8)) & 1U;
}

// The inverse of the delta decoding: each bit says whether the row's value
// changes there.
Plane deltaEncode(const Plane& plane, const Pixels& p)
{
    Plane coded(plane.size());
    for (int y = 0; y < p.height(); ++y) {
        // Starts at 0 for each row but carries on across tile columns: the row 00111000 becomes
        // 00100100.
        bool previous = false;
        for (int x = 0; x < p.width(); ++x) {
            const bool current = pixelBit(plane, p, x, y);
            if (current != previous) {
                coded[static_cast<std::size_t>(x / 8 * rows(p) + y)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            previous = current;
        }
    }
    return coded;
}

Plane exclusiveOr(const Plane& a, const Plane& b)
{
    Plane out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) out[i] = a[i] ^ b[i];
    return out;
}

// The plane's pairs in the form's order: per tile column, bits 7-6 of each
// row top to bottom, then 5-4, 3-2, 1-0.
std::vector<unsigned> pairsOf(const Plane& plane, const Pixels& p)
{
    std::vector<unsigned> pairs;
    for (int column = 0; column < p.widthTiles; ++column) {
        for (int shift = 6; shift >= 0; shift -= 2) {
            for (int y = 0; y < rows(p); ++y) {
                pairs.push_back((plane[static_cast<std::size_t>(column * rows(p) + y)] >> shift) & 3U);
            }
        }
    }
    return pairs;
}

// A run of n zero pairs: k ones, a zero, then n - (2^(k+1) - 1) in k + 1 bits.
void writeRun(BitWriter& out, long long n)
{
    // Finds the k for which n lies from 2^(k+1) - 1 up to 2^(k+2) - 2. For n = 5, k is 1: the bits
    // 10, then 5 - 3 = 2 as 10. n must be at least 1, as no code stands for an empty run.
    int k = 0;
    while (n >= (2LL << (k + 1)) - 1) ++k;
    for (int i = 0; i < k; ++i) out.bit(1);
    out.bit(0);
    out.bits(static_cast<unsigned long long>(n - ((2LL << k) - 1)), k + 1);
}

void writePlane(BitWriter& out, const Plane& plane, const Pixels& p, const PackOptions& options)
{
    const std::vector<unsigned> pairs = pairsOf(plane, p);
    const auto total = static_cast<long long>(pairs.size());
    long long at = 0;
    // The first bit tells whether the plane opens with literals or a run. The pairs 2 3 0 0 0 1
    // come out as 1, 10 11, 00, 1000, 01, if the run is not split.
    bool literal = pairs[0] != 0;
    out.bit(literal ? 1 : 0);
    while (at < total) {
        if (literal) {
            if (pairs[static_cast<std::size_t>(at)] != 0) {
                out.bits(pairs[static_cast<std::size_t>(at)], 2);
                ++at;
                continue;
            }
            // A zero pair ends the literals. at stays put, because the run that follows counts
            // this pair too, which also keeps that run from being empty.
            out.bits(0, 2);
            literal = false;
            continue;
        }
        long long zeros = 0;
        while (at + zeros < total && pairs[static_cast<std::size_t>(at + zeros)] == 0) ++zeros;
        const bool reachesEnd = at + zeros == total;
        // Splits a long run: 10 zeros with a longest run of 4 become 4, 4 and 2. longestRun must
        // be at least 1, or at would not move on.
        if (zeros > options.longestRun) {
            writeRun(out, options.longestRun);
            at += options.longestRun;
            out.bits(0, 2); // no literals: the next run follows
            continue;
        }
        // The overlong form claims five pairs more than the plane has left, so a reader must stop
        // at the plane's end and not trust the count.
        writeRun(out, reachesEnd && options.overlongLastRun ? zeros + 5 : zeros);
        at += zeros;
        literal = true;
    }
}

} // namespace

std::vector<std::uint8_t> pack(const Pixels& pixels, const PackOptions& options)
{
    const Plane plane0 = planeOf(pixels, 0);
    const Plane plane1 = planeOf(pixels, 1);
    const Plane& first = options.plane1First ? plane1 : plane0;
    const Plane& second = options.plane1First ? plane0 : plane1;
    Plane firstCoded = deltaEncode(first, pixels);
    Plane secondCoded;
    switch (options.mode) {
    case Mode::A: secondCoded = deltaEncode(second, pixels); break;
    // Combined with the plain first plane, not its encoded form, so a reader has to decode the
    // first plane before it can undo this.
    case Mode::B: secondCoded = exclusiveOr(second, first); break;
    case Mode::C: secondCoded = deltaEncode(exclusiveOr(second, first), pixels); break;
    }

    BitWriter out;
    // Width and height share one byte, so neither may exceed 15 tiles.
    out.bits(static_cast<unsigned>(pixels.widthTiles << 4 | pixels.heightTiles), 8);
    out.bit(options.plane1First ? 1 : 0);
    writePlane(out, firstCoded, pixels, options);
    switch (options.mode) {
    // The mode stands between the planes, in one bit for A and two for B and C.
    case Mode::A: out.bit(0); break;
    case Mode::B: out.bits(0b10, 2); break;
    case Mode::C: out.bits(0b11, 2); break;
    }
    writePlane(out, secondCoded, pixels, options);
    return out.take();
}

Pixels samplePixels(int widthTiles, int heightTiles, unsigned seed)
{
    Pixels p{widthTiles, heightTiles, {}};
    p.shades.resize(static_cast<std::size_t>(p.width() * p.height()));
    unsigned state = seed * 2654435761U + 12345U;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            // Moves on for blank pixels too, so a change to the blank pattern leaves the other
            // pixels' shades alone. The shade comes from bits 16 and 17, as the lowest bits of
            // such a generator repeat quickly.
            state = state * 1103515245U + 12345U;
            // Blank bands, so some planes hold long runs of zero pairs.
            const bool blank =
                (x / 8 + static_cast<int>(seed)) % 3 == 0 || (x + y + static_cast<int>(seed)) % 11 < 4 || y % 9 == 0;
            p.shades[static_cast<std::size_t>(y * p.width() + x)] =
                blank ? 0 : static_cast<std::uint8_t>((state >> 16) & 3U);
        }
    }
    return p;
}

} // namespace pictures
