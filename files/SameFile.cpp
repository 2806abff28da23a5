#include "files/SameFile.h"

#include "files/FileError.h"
#include "files/LinkChain.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace rom {

bool FileLocation::isRegularFile() const
{
    return exists && S_ISREG(mode);
}

FileLocation locate(const std::filesystem::path& file)
{
    struct stat info {};
    // stat follows every link, /proc/self/fd/N too, which leads to the
    // opened file even where its name has changed since.
    if (::stat(file.c_str(), &info) == 0) {
        return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {},
                static_cast<unsigned>(info.st_mode)};
    }
    if (errno != ENOENT) throw FileError("write", file, std::strerror(errno));
    // Nothing there yet: the place a save would create it, where the links end.
    const std::filesystem::path place = endOfLinks(file);
    struct stat folder {};
    if (::stat(folderOf(place).c_str(), &folder) != 0) throw FileError("write", file, std::strerror(errno));
    if (!S_ISDIR(folder.st_mode)) throw FileError("write", file, std::strerror(ENOTDIR));
    return {false, static_cast<std::uint64_t>(folder.st_dev), static_cast<std::uint64_t>(folder.st_ino),
            place.filename().string(), 0};
}

std::optional<FileLocation> locateOpened(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return std::nullopt;
    return FileLocation{true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {},
                        static_cast<unsigned>(info.st_mode)};
}

bool isOpenedFile(const FileLocation& location, const FileIdentity& opened)
{
    return location.exists && location.device == opened.device && location.inode == opened.inode;
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b)
{
    return locate(a) == locate(b);
}

} // namespace rom
