#pragma once

#include "files/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace rom {

// Writes `bytes` as the whole content of `file` and tells what the name
// leads to afterwards.
//
// The file written is the one the name leads to through any symbolic links,
// which stay links (a link whose file is gone gets its file created). When
// `opened` is given and the name now leads to another file, nothing is
// written: the save stops with a FileError. A missing file is created.
//
// By default a temporary file beside the target is written, synced, given
// the target's owner, group and permission bits, and renamed over it, and
// the folder is synced: the file holds its old content or the new one. Where
// that would change what the file is (another owner or group that cannot be
// given back, other hard links, a folder that takes no new file), the span
// from the first to the last byte that differs is written into the file
// itself and synced instead; the file keeps its size and every other byte. A refused or
// failed save leaves no temporary file behind and, but for a write in place
// cut short by the system, the file as it was. A file-size limit fails the
// save instead of killing the program: SIGXFSZ is ignored from the first
// save on. Throws FileError.
FileIdentity saveFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                      const std::optional<FileIdentity>& opened);

} // namespace rom
