#pragma once

#include "FileIdentity.h"
#include "FileSave.h"
#include "ImageBytes.h"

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

    // Replaces the content with the bytes of `file` and tells what the name
    // led to, for the save to check. Only a regular file of at most 8 MiB is
    // read (see loadFile). On any failure (missing, unreadable, not a ROM
    // file, out of memory) throws FileError and leaves the image exactly as
    // it was.
    FileIdentity load(const std::filesystem::path& file);

    // Writes the whole image to `file`, where the save expects to find
    // `expected` (by default nothing: whatever the name leads to), and tells
    // what the name leads to afterwards. By default durably through a
    // temporary file exchanged with the target; in place where that would
    // lose the file's owner, group or other hard links (see saveFile).
    // Throws FileError.
    FileIdentity save(const std::filesystem::path& file, const ExpectedFile& expected = {}) const;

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
