#pragma once

#include "core/ImageBytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rom {

// Offsets into the image, as the game data and the window count them.
using Offset = std::int32_t;

// The largest Game Boy cartridge: no larger file is taken for a ROM.
inline constexpr std::size_t kLargestRomSize = std::size_t{8} << 20;

// A write aimed at a byte the image does not have. It never grows the image.
class OutsideImageError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The whole ROM file as bytes in memory. Reads outside the image yield no
// value and writes outside it are refused, so a short file can never make us
// show stale bytes or grow the file with junk on save.
class RomImage {
public:
    RomImage() = default;
    explicit RomImage(std::vector<std::uint8_t> bytes);
    explicit RomImage(ImageBytes bytes) : bytes_(std::move(bytes)) {}

    std::optional<std::uint8_t> readByte(Offset offset) const;
    // Throws OutsideImageError for an offset outside the image.
    void writeByte(Offset offset, std::uint8_t value);

    // True when bytes [offset, offset + count) all lie inside the image.
    bool holds(Offset offset, Offset count) const;

    Offset size() const { return static_cast<Offset>(bytes_.size()); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    ImageBytes bytes_;
};

} // namespace rom
