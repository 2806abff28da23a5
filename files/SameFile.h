#pragma once

#include "files/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rom {

// Where a name leads now, so that two names are compared by the file they
// reach rather than by their spelling: "rom.gb", "./rom.gb", an absolute
// name, "../dir/rom.gb", a symbolic link, /proc/self/fd/N and a hard link
// of one file all lead to the same place.
struct FileLocation {
    bool exists = false;
    // An existing file: its device and inode, every link followed. A missing
    // one: the folder it would be created in (where its links end), followed too.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string name;    // a missing file's name in that folder; empty for an existing one
    unsigned mode = 0;   // an existing file's kind and bits, as the system gives them (see kindOfFile)

    // An existing regular file (not a folder, a device, a pipe...).
    bool isRegularFile() const;

    // The same place: the kind and bits do not take part.
    bool operator==(const FileLocation& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && name == other.name;
    }
};

// Throws FileError ("write") when the name leads nowhere a file could be:
// a loop of links, a folder that is missing or cannot be looked into.
FileLocation locate(const std::filesystem::path& file);

// The file open as `descriptor` (fstat): what a name such as /dev/stdin
// leads to while that descriptor is open. Nothing when the system cannot
// tell.
std::optional<FileLocation> locateOpened(int descriptor);

// Whether `location` is the file that was opened as `opened`, whatever it
// holds now: a file written since it was read is still that file.
bool isOpenedFile(const FileLocation& location, const FileIdentity& opened);

// Whether two names lead to one file, or to one place where a file would be
// created. Throws FileError as locate does.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace rom
