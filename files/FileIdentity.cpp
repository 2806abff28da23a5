/*
 * Tells whether a path still leads to the file opened earlier. compareWithOpened checks the links,
 * the folder, the file and then its content, and returns at the first difference. The identities
 * it compares start as identityOf's copy of a stat result.
 */
#include "files/FileIdentity.h"

#include "files/FileError.h"
#include "files/LinkChain.h"

#include <sys/stat.h>

namespace rom {

// A stat result knows no path or folder, so the caller fills in those fields.
FileIdentity identityOf(const struct stat& info)
{
    return {
        .device = static_cast<std::uint64_t>(info.st_dev),
        .inode = static_cast<std::uint64_t>(info.st_ino),
        .size = static_cast<std::int64_t>(info.st_size),
        .modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
        .modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec),
        .changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec),
        .changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec),
        .place = {},
        .folderDevice = 0,
        .folderInode = 0,
    };
}

OnDisk compareWithOpened(const std::filesystem::path& file, const FileIdentity& opened, FileIdentity* now)
{
    std::filesystem::path place;
    try {
        place = endOfLinks(file);
    } catch (const FileError&) {
        return OnDisk::Missing; // a loop, an unreadable folder: the save says why
    }
    if (place != opened.place) return OnDisk::Taken;
    struct stat folder {};
    if (::stat(folderOf(place).c_str(), &folder) != 0) return OnDisk::Missing;
    if (static_cast<std::uint64_t>(folder.st_dev) != opened.folderDevice ||
        static_cast<std::uint64_t>(folder.st_ino) != opened.folderInode) {
        return OnDisk::OtherFolder;
    }
    struct stat info {};
    // lstat shows a link put here after endOfLinks as a link, which counts as Taken.
    if (::lstat(place.c_str(), &info) != 0) return OnDisk::Missing;
    if (!S_ISREG(info.st_mode)) return OnDisk::Taken;

    FileIdentity current = identityOf(info);
    current.place = place;
    // Just found equal to the folder on disk, so they can be copied.
    current.folderDevice = opened.folderDevice;
    current.folderInode = opened.folderInode;
    // Written only once a regular file is found; earlier returns leave it as it was.
    if (now) *now = current;
    if (!current.sameFileAs(opened)) return OnDisk::Replaced;
    return current.sameContentAs(opened) ? OnDisk::Unchanged : OnDisk::Changed;
}

std::string_view kindOfFile(unsigned mode)
{
    // The mask drops the permission bits: 0100644 leaves S_IFREG.
    switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a named pipe";
    case S_IFCHR:
    case S_IFBLK: return "a device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    }
    return "not a regular file";
}

} // namespace rom
