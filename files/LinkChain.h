#pragma once

#include <filesystem>

namespace rom {

// The name that the chain of symbolic links starting at `file` ends at,
// whether or not a file of that name exists: the name a save writes, so that
// the links stay links, also when the file they lead to was deleted. A name
// that is no link is its own end. Throws FileError (a loop, an unreadable
// folder).
std::filesystem::path endOfLinks(const std::filesystem::path& file);

// The folder `place` (an end of links) lies in: its parent, or "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& place);

} // namespace rom
