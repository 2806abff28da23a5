/*
 * Tells whether a save could write a file, and if not, gives the reason as a sentence. An existing
 * file is judged first by the permission bits that apply to this process, then by asking the
 * system; a file that cannot be looked at is judged by its folder instead, where the chain of
 * links ends. Nothing is opened or changed, so the answer holds only for the moment of the call.
 */
#include "files/WritableFile.h"

#include "files/FileError.h"
#include "files/LinkChain.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

namespace {

bool inOurGroups(gid_t group)
{
    // Checked apart, since POSIX leaves open whether getgroups lists the effective group.
    if (group == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
}

bool markedWritable(const struct stat& info)
{
    // The first class that fits decides alone: an owner facing mode 0464 is refused, though the
    // group may write.
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
    if (inOurGroups(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
    return (info.st_mode & S_IWOTH) != 0;
}

// Whether the system lets us write `path` whatever its permission bits say:
// not on a read-only file system, not an immutable file. The reason when not.
std::optional<std::string> systemRefusesWriting(const std::filesystem::path& path)
{
    // AT_EACCESS asks for the effective ids, the ones markedWritable goes by.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
    return std::string(std::strerror(errno));
}

} // namespace

std::optional<std::string> whyNotWritable(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) absolute = file;
    struct stat info {};
    if (::stat(absolute.c_str(), &info) == 0) {
        if (!markedWritable(info)) return std::string(kReadOnlyReason);
        if (const auto reason = systemRefusesWriting(absolute)) return "The file cannot be written: " + *reason + ".";
        return std::nullopt;
    }
    try {
        const std::filesystem::path folder = folderOf(endOfLinks(absolute));
        struct stat folderInfo {};
        // The folder passes the same two tests as a file, so root is refused a folder without its
        // write bit too.
        if (::stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) && markedWritable(folderInfo) &&
            !systemRefusesWriting(folder)) {
            return std::nullopt;
        }
    } catch (const FileError& failed) {
        return failed.reason() + ".";
    }
    return "The file does not exist and its folder cannot be written.";
}

} // namespace rom
