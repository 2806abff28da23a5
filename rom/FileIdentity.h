#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

struct stat;

namespace rom {

// What a file name led to when the file was read or written: the file itself
// (device and inode of the file finally reached through any links) and the
// state of its content (size and modification time).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
    // The same file, whatever it holds now.
    bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

FileIdentity identityOf(const struct stat& info);

// What a name leads to now, beside what it led to when the file was opened.
enum class OnDisk {
    Unchanged, // the same file, as it was
    Changed,   // the same file, written by another program since
    Replaced,  // another file, or a link to one, has taken the name
    Missing,   // nothing, or nothing that can be looked at: a save creates it or says why not
};

OnDisk compareWithOpened(const std::filesystem::path& file, const FileIdentity& opened);

// "a folder", "a named pipe", "a device"...: what a file of `mode` is, for
// messages that refuse anything but a regular file.
std::string_view kindOfFile(unsigned mode);

} // namespace rom
