/*
 * Turns stat results into comparable identities and uses them to tell whether a name still leads
 * to the file that was opened. Links are followed, so a link is judged by the file at its end.
 */
#include "FileIdentity.h"

#include <sys/stat.h>

namespace rom {

FileIdentity identityOf(const struct stat& info)
{
    return {
        .device = static_cast<std::uint64_t>(info.st_dev),
        .inode = static_cast<std::uint64_t>(info.st_ino),
        .size = static_cast<std::int64_t>(info.st_size),
        .modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
        .modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec),
    };
}

OnDisk compareWithOpened(const std::filesystem::path& file, const FileIdentity& opened)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return OnDisk::Missing;
    const FileIdentity now = identityOf(info);
    // Device and inode are compared first: another file is Replaced even with equal size and
    // times.
    if (!S_ISREG(info.st_mode) || !now.sameFileAs(opened)) return OnDisk::Replaced;
    return now == opened ? OnDisk::Unchanged : OnDisk::Changed;
}

std::string_view kindOfFile(unsigned mode)
{
    // The mask drops the permission bits, which would otherwise keep a mode from matching.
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
