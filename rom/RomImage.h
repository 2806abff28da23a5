#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace rom {

// Offsets into the image, as the game data and the window count them.
using Offset = std::int32_t;

// The whole ROM file as bytes in memory. Reads outside the image yield no
// value and writes outside it are refused, so a short file can never make us
// show stale bytes or grow the file with junk on save.
class RomImage {
public:
    RomImage() = default;
    explicit RomImage(std::vector<std::uint8_t> bytes);

    // Replaces the content with the bytes of `file`. On any failure (missing,
    // unreadable, larger than 2^31 - 1 bytes, out of memory) throws FileError
    // and leaves the image exactly as it was.
    void load(const std::filesystem::path& file);

    // Writes the whole image to `file` durably: a temporary file beside it is
    // written, synced and renamed over the target, so the target holds either
    // its old content or the new one, never a mix. A symbolic link stays a
    // link and the file it points to is replaced. Throws FileError.
    void save(const std::filesystem::path& file) const;

    std::optional<std::uint8_t> readByte(Offset offset) const;
    // Throws OutsideImageError for an offset outside the image.
    void writeByte(Offset offset, std::uint8_t value);

    // True when bytes [offset, offset + count) all lie inside the image.
    bool holds(Offset offset, Offset count) const;

    Offset size() const { return static_cast<Offset>(bytes_.size()); }
    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace rom
