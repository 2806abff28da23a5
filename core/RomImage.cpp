/*
 * Bounds-checked byte access to an image: reads and writes both ask holds() first, but a read
 * outside gives nullopt where a write throws.
 */
#include "core/RomImage.h"

#include <string>

namespace rom {

RomImage::RomImage(std::vector<std::uint8_t> bytes)
    : bytes_(bytes.begin(), bytes.end())
{
}

std::optional<std::uint8_t> RomImage::readByte(Offset offset) const
{
    if (!holds(offset, 1)) return std::nullopt;
    return bytes_[static_cast<std::size_t>(offset)];
}

void RomImage::writeByte(Offset offset, std::uint8_t value)
{
    if (!holds(offset, 1)) {
        throw OutsideImageError("Offset " + std::to_string(offset) + " lies outside the ROM image of " +
                                std::to_string(bytes_.size()) + " bytes.");
    }
    bytes_[static_cast<std::size_t>(offset)] = value;
}

bool RomImage::holds(Offset offset, Offset count) const
{
    // Summed in 64 bits, so a narrower Offset cannot wrap. Of 16 bytes, (15, 1) fits and (16, 1)
    // does not.
    return offset >= 0 && count >= 0 &&
           static_cast<std::int64_t>(offset) + count <= static_cast<std::int64_t>(bytes_.size());
}

} // namespace rom
