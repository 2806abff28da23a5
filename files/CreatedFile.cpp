/*
 * Creates an empty file under a free name and can later remove it if it is still the same file.
 * Both functions open the folder first and reach the file through that descriptor, so a folder
 * renamed meanwhile does not lead them elsewhere. The identity createEmptyFile returns carries the
 * place and the folder that removeWrittenFile compares.
 */
#include "files/CreatedFile.h"

#include "files/FileDescriptor.h"
#include "files/FileError.h"
#include "files/LinkChain.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

FileIdentity createEmptyFile(const std::filesystem::path& file)
{
    const std::filesystem::path place = endOfLinks(file);
    try {
        const FileDescriptor folder(::open(folderOf(place).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        check(folder.valid());
        const std::string name = place.filename().string();
        // O_EXCL makes the test and the creation one step: whatever already has the name, even a
        // link, gives EEXIST and stays untouched.
        const FileDescriptor fd(::openat(folder.get(), name.c_str(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        if (!fd.valid() && errno == EEXIST) {
            throw FileError("write", file, "Another file took its name while it was checked, so nothing was written");
        }
        check(fd.valid());
        struct stat info {};
        struct stat folderInfo {};
        // Asked of the open descriptors, not the path, so the answers describe the file just made.
        check(::fstat(fd.get(), &info) == 0 && ::fstat(folder.get(), &folderInfo) == 0);
        FileIdentity created = identityOf(info);
        created.place = place;
        created.folderDevice = static_cast<std::uint64_t>(folderInfo.st_dev);
        created.folderInode = static_cast<std::uint64_t>(folderInfo.st_ino);
        return created;
    } catch (const SystemCallFailed& failed) {
        throw FileError("write", file, std::strerror(failed.error));
    }
}

bool removeWrittenFile(const FileIdentity& written)
{
    const FileDescriptor folder(::open(folderOf(written.place).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo {};
    if (!folder.valid() || ::fstat(folder.get(), &folderInfo) != 0 ||
        static_cast<std::uint64_t>(folderInfo.st_dev) != written.folderDevice ||
        static_cast<std::uint64_t>(folderInfo.st_ino) != written.folderInode) {
        return false;
    }
    const std::string name = written.place.filename().string();
    struct stat info {};
    // Without following links, a symbolic link now under the name is seen as a link and fails the
    // S_ISREG test.
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        !identityOf(info).sameFileAs(written)) {
        return false;
    }
    return ::unlinkat(folder.get(), name.c_str(), 0) == 0;
}

} // namespace rom
