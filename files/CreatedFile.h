#pragma once

#include "files/FileIdentity.h"

#include <filesystem>

namespace rom {

// A file a run creates for itself, so that a run that fails half-way can
// take back what it made and leave nothing of its own behind.

// Creates `file` empty where its links end (0666 less the umask, as a save
// creates a missing file), only while nothing is there, and tells what it
// is. Throws FileError: the folder takes no new file, or the name was taken
// meanwhile.
FileIdentity createEmptyFile(const std::filesystem::path& file);

// Removes the name `written` was written at (its place, in its folder) while
// it still holds that very file, and tells whether it did: a file another
// program put there since is left alone.
bool removeWrittenFile(const FileIdentity& written);

} // namespace rom
