#pragma once

#include "core/RomImage.h"
#include "files/FileIdentity.h"
#include "files/FileSave.h"

#include <filesystem>
#include <optional>

namespace rom {

// Replaces `image`'s content with the bytes of `file` and tells what the name
// led to, for the save to check. Only a regular file of at most
// kLargestRomSize is read (see loadFile). On any failure (missing,
// unreadable, not a ROM file, out of memory) throws FileError and leaves the
// image exactly as it was.
FileIdentity loadImage(RomImage& image, const std::filesystem::path& file);

// Writes the whole image to `file`, where the save expects to find
// `expected` (by default nothing: whatever the name leads to), and tells
// what the name leads to afterwards. See saveFile for how: by default a new
// file exchanged with the old one, keeping its owner, group, bits, extended
// attributes and ACL; in place where the exchange would change what the
// file is. Throws FileError.
FileIdentity saveImage(const RomImage& image, const std::filesystem::path& file, const ExpectedFile& expected = {});

} // namespace rom
