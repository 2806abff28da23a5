#include "files/LinkChain.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace rom {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

} // namespace

std::filesystem::path endOfLinks(const std::filesystem::path& file)
{
    std::filesystem::path current = file;
    for (int followed = 0; followed <= kMostLinks; ++followed) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            // Nothing there yet: this is the name the file will have.
            if (errno == ENOENT || errno == ENOTDIR) return current;
            throw FileError("write", file, std::strerror(errno));
        }
        if (!S_ISLNK(info.st_mode)) return current;

        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(current, error);
        if (error) throw FileError("write", file, error.message());
        // A relative target counts from the link's own folder. It is kept as
        // written ("..", links in folders): the system resolves it as it
        // resolves the link.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    throw FileError("write", file, std::strerror(ELOOP));
}

std::filesystem::path folderOf(const std::filesystem::path& place)
{
    std::filesystem::path folder = place.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

} // namespace rom
