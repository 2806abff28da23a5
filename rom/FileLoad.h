#pragma once

#include "FileIdentity.h"
#include "ImageBytes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rom {

// The largest Game Boy cartridge: no file beyond it is read.
inline constexpr std::size_t kLargestRomSize = std::size_t{8} << 20;

struct LoadedFile {
    ImageBytes bytes;
    FileIdentity identity; // what the name led to when it was opened
};

// Reads the whole of `file`, following links. Refuses at once, without
// reading and without waiting, anything but a regular file (a named pipe, a
// device, a folder) and a file larger than kLargestRomSize; stops reading a
// file that grows past it. Throws FileError naming the file and the reason.
LoadedFile loadFile(const std::filesystem::path& file);

} // namespace rom
