#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

struct stat;

namespace rom {

// What a file name led to when the file was read or written: the file itself
// (device and inode of the file finally reached through any links), the
// state of its content (size, modification time and change time), the name
// the chain of links ended at and the folder that name lay in then (device
// and inode).
//
// The change time is there because the other two can come back: a program
// may set the modification time back after a write, and a file system may
// give a new file the inode number of one just removed. The system alone
// sets the change time, at every write, rename or change of attributes.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    std::filesystem::path place;   // where the links ended: the name a save writes
    std::uint64_t folderDevice = 0; // the folder `place` lay in
    std::uint64_t folderInode = 0;

    bool operator==(const FileIdentity&) const = default;
    // The same file, whatever it holds now.
    bool sameFileAs(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // The same file, holding what it held: size, modification time and
    // change time to the nanosecond.
    bool sameContentAs(const FileIdentity& other) const
    {
        return sameFileAs(other) && size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds && changedSeconds == other.changedSeconds &&
               changedNanoseconds == other.changedNanoseconds;
    }
    bool sameFolderAs(const FileIdentity& other) const
    {
        return folderDevice == other.folderDevice && folderInode == other.folderInode;
    }
};

// The file's part of the identity (device, inode, size, modification and change times).
FileIdentity identityOf(const struct stat& info);

// What a name leads to now, beside what it led to when the file was opened.
enum class OnDisk {
    Unchanged,    // the same file, as it was
    Changed,      // the same file, written by another program since
    Replaced,     // another regular file at the same name in the same folder (renamed over it)
    Taken,        // the links now end at another name, or the name holds no regular file
    OtherFolder,  // the name now leads into another folder (a folder link re-pointed)
    Missing,      // nothing in the same folder, or nothing that can be looked at: a save creates it or says why not
};

// `now`, when given, receives what the name leads to (Unchanged, Changed,
// Replaced): the identity a save over that file is to be checked against.
OnDisk compareWithOpened(const std::filesystem::path& file, const FileIdentity& opened, FileIdentity* now = nullptr);

// "a folder", "a named pipe", "a device"...: what a file of `mode` is, for
// messages that refuse anything but a regular file.
std::string_view kindOfFile(unsigned mode);

} // namespace rom
