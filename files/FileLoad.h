#pragma once

#include "core/ImageBytes.h"
#include "core/RomImage.h"
#include "files/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace rom {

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
