#pragma once

#include "core/Release.h"
#include "core/RomImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The fuzz target's input: a short description of a cartridge image and of
// what the user does with it. The core reads only the header and the trade
// tables, so the input gives just those bytes; every other byte of the image
// is the fill. (Whole images as inputs ran about a hundred times a second.)
//
//   bytes 0 ... 2  the image's length: an index, little-endian, into the
//                  lengths that read differently (imageLengths())
//   bytes 3, 4     the rows picked in "Your Pokémon" and "Offered Pokémon";
//                  152 and up leave the list as it was shown
//   then           the bytes of every window of imageWindows(), in order
//   then           kModificationBytes that modify an official release's
//                  image another way (ModifiedRelease.h)
//   the rest       the text typed into the nickname box
//
// An input that ends early leaves the rest of the image to the fill, picks no
// species and types nothing.
namespace fuzzinput {

// The header's fields that name a release end with its checksum.
inline constexpr rom::Offset kHeaderEnd = rom::kGlobalChecksumByte + 2;

// Bytes [begin, end) of the image.
struct Window {
    rom::Offset begin;
    rom::Offset end;
};

// The stretches the input gives, in image order: the cartridge header
// 0x134 ... 0x14F, then every known release's trade table, overlapping ones
// merged.
std::span<const Window> imageWindows();

// The lengths an input chooses from: every length up to the header's end and
// within or at the end of a table window (an image that ends between two
// windows reads as one that ends with the first), then the whole image,
// longestImage().
std::span<const rom::Offset> imageLengths();

// The whole image: past the last window, rounded up to 4 KiB. Longer ones
// would only hold more fill.
rom::Offset longestImage();

// Every image byte outside the windows. Not the terminator and no species.
inline constexpr std::uint8_t kFill = 0x00;

inline constexpr std::size_t kLengthBytes = 3;
inline constexpr std::size_t kGivenRowByte = 3;
inline constexpr std::size_t kOfferedRowByte = 4;

// Where the bytes of imageWindows()[window] start in the input.
std::size_t inputPosition(std::size_t window);

inline constexpr std::size_t kModificationBytes = 8;
std::size_t modificationPosition();

struct UserActions {
    std::optional<int> givenRow;
    std::optional<int> offeredRow;
    std::string typed;
};

// What one input describes.
class Description {
public:
    explicit Description(std::span<const std::uint8_t> input);

    rom::Offset length() const { return length_; }
    const UserActions& user() const { return user_; }
    std::span<const std::uint8_t, kModificationBytes> modification() const { return modification_; }

    // The byte at `offset`: a window's byte or the fill; nothing outside the
    // image.
    std::optional<std::uint8_t> byteAt(rom::Offset offset) const;

    // All the bytes of imageWindows()[window], those past the image's end
    // included.
    std::span<const std::uint8_t> windowBytes(std::size_t window) const;

    std::vector<std::uint8_t> image() const;

private:
    rom::Offset length_ = 0;
    std::vector<std::uint8_t> windowBytes_; // every window's, in order
    UserActions user_;
    std::array<std::uint8_t, kModificationBytes> modification_{};
};

// The input that describes `image` and `user`. Throws std::invalid_argument
// for an image whose length is not one of imageLengths() or with a byte
// other than the fill outside the windows, which no input describes.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> image, const UserActions& user);

} // namespace fuzzinput
