#include "files/StagedFiles.h"

#include "files/FileSizeSignal.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

namespace {

const std::string kTaken = "Another file took its name while it was written, so it was not put there";
constexpr std::string_view kHiddenPrefix = ".kelvane-files-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
constexpr int kHiddenAttempts = 100;

FileLocation locationOf(const struct stat& info)
{
    return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino), {},
            static_cast<unsigned>(info.st_mode)};
}

bool isFile(const struct stat& info, std::uint64_t device, std::uint64_t inode)
{
    return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_dev) == device &&
           static_cast<std::uint64_t>(info.st_ino) == inode;
}

// A folder to create files in, rename between and sync: read access where
// the user has it; else a descriptor that serves the *at calls alone.
FileDescriptor openFolder(const std::filesystem::path& folder)
{
    constexpr int kFlags = O_DIRECTORY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | kFlags));
    if (!fd.valid() && errno == EACCES) fd = FileDescriptor(::open(folder.c_str(), O_PATH | kFlags));
    return fd;
}

// A bare file name: the files go into the folder itself and nowhere else.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

StagedFiles::StagedFiles(std::filesystem::path folder)
    : folder_(std::move(folder))
{
    // Looked at before it is opened: a name that holds a pipe or a device is
    // refused without opening it.
    struct stat info {};
    if (::stat(folder_.c_str(), &info) != 0) {
        if (errno == ENOENT) return;
        throw FileError("write", folder_, std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode)) throw FileError("write", folder_, "It is not a folder");
    folderFd_ = openFolder(folder_);
    if (!folderFd_.valid()) {
        throw FileError("write", folder_, errno == ENOTDIR ? "It is not a folder" : std::strerror(errno));
    }
}

StagedFiles::~StagedFiles()
{
    takeBack();
}

NameInFolder StagedFiles::lookAt(const std::string& name) const
{
    if (!isPlainName(name)) throw FileError("write", folder_ / name, "It is no plain file name");
    NameInFolder at;
    if (!folderFd_.valid()) return at;
    struct stat info {};
    if (::fstatat(folderFd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return at;
        throw FileError("write", folder_ / name, std::strerror(errno));
    }
    at.itself = locationOf(info);
    if (!S_ISLNK(info.st_mode)) {
        at.leadsTo = at.itself;
    } else if (::fstatat(folderFd_.get(), name.c_str(), &info, 0) == 0) {
        at.leadsTo = locationOf(info);
    }
    return at;
}

void StagedFiles::openOrMakeFolder()
{
    if (folderFd_.valid()) return;
    // Each missing folder on the way made, and remembered, so that a run that
    // fails takes back what it made and no more.
    std::filesystem::path prefix;
    for (const auto& part : folder_) {
        if (part.empty()) continue;
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0777) != 0) {
            if (errno == EEXIST) continue;
            throw FileError("write", folder_, std::strerror(errno));
        }
        struct stat info {};
        if (::stat(prefix.c_str(), &info) != 0) throw FileError("write", folder_, std::strerror(errno));
        made_.push_back({prefix, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)});
    }
    folderFd_ = openFolder(folder_);
    if (!folderFd_.valid()) {
        throw FileError("write", folder_, errno == ENOTDIR ? "It is not a folder" : std::strerror(errno));
    }
}

void StagedFiles::makeHiddenFolder()
{
    if (hiddenFd_.valid()) return;
    openOrMakeFolder();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    for (int attempt = 0; attempt < kHiddenAttempts; ++attempt) {
        std::string name(kHiddenPrefix);
        for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
        if (::mkdirat(folderFd_.get(), name.c_str(), 0700) == 0) {
            hiddenName_ = name;
            break;
        }
        if (errno != EEXIST) throw FileError("write", folder_, std::strerror(errno));
    }
    if (hiddenName_.empty()) throw FileError("write", folder_, std::strerror(EEXIST));
    hiddenFd_ = FileDescriptor(
        ::openat(folderFd_.get(), hiddenName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!hiddenFd_.valid()) throw FileError("write", folder_, std::strerror(errno));
}

void StagedFiles::write(const std::string& name, std::span<const std::uint8_t> bytes,
                        const std::optional<FileLocation>& checked)
{
    const std::filesystem::path shownName = folder_ / name;
    if (!isPlainName(name)) throw FileError("write", shownName, "It is no plain file name");
    ignoreFileSizeSignal();
    makeHiddenFolder();
    try {
        // Created new in this run's own folder: nothing another program
        // made can be opened here, a pipe or a link least of all.
        FileDescriptor fd(::openat(hiddenFd_.get(), name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
        check(fd.valid());
        struct stat info {};
        check(::fstat(fd.get(), &info) == 0);
        staged_.push_back({name, checked, static_cast<std::uint64_t>(info.st_dev),
                           static_cast<std::uint64_t>(info.st_ino)});
        fd.writeAll(bytes);
        fd.close();
    } catch (const SystemCallFailed& failed) {
        throw FileError("write", shownName, std::strerror(failed.error));
    }
}

void StagedFiles::sync()
{
    if (!hiddenFd_.valid()) return;
    // One sync of the file system for every file: as safe as a sync of each,
    // which costs a commit of the journal per file on ext4.
    if (::syncfs(hiddenFd_.get()) != 0) throw FileError("write", folder_, std::strerror(errno));
}

void StagedFiles::moveOne(const Staged& file)
{
    const int from = hiddenFd_.get();
    const int to = folderFd_.get();
    const char* name = file.name.c_str();
    const std::filesystem::path shownName = folder_ / file.name;
    struct stat now {};
    if (const auto& checked = file.checked) {
        if (::renameat2(from, name, to, name, RENAME_EXCHANGE) == 0) {
            // What came out must be the file that was checked; anything that
            // took its name since goes back.
            if (::fstatat(from, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && isFile(now, checked->device, checked->inode)) {
                ::unlinkat(from, name, 0);
                return;
            }
            if (::renameat2(from, name, to, name, RENAME_EXCHANGE) == 0) throw FileError("write", shownName, kTaken);
            throw FileError("write", shownName,
                            "Another file took its name while it was written, and could not be put back from " +
                                (folder_ / hiddenName_ / file.name).string());
        }
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the exchange: the name is looked at as
            // close before the plain rename as it goes.
            if (::fstatat(to, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !isFile(now, checked->device, checked->inode)) {
                throw FileError("write", shownName, kTaken);
            }
            if (::renameat(from, name, to, name) != 0) throw FileError("write", shownName, std::strerror(errno));
            return;
        }
        // ENOENT: the file checked is gone, so the name is taken only while free.
        if (errno != ENOENT) throw FileError("write", shownName, std::strerror(errno));
    }
    if (::renameat2(from, name, to, name, RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) throw FileError("write", shownName, kTaken);
    if (errno != EINVAL && errno != ENOSYS) throw FileError("write", shownName, std::strerror(errno));
    if (::fstatat(to, name, &now, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        throw FileError("write", shownName, kTaken);
    }
    if (::renameat(from, name, to, name) != 0) throw FileError("write", shownName, std::strerror(errno));
}

void StagedFiles::moveIn()
{
    openOrMakeFolder();
    for (const Staged& file : staged_) {
        try {
            moveOne(file);
        } catch (const FileError& failed) {
            if (moved_ == 0) throw;
            std::vector<std::string> moved;
            for (std::size_t i = 0; i < moved_; ++i) moved.push_back(staged_[i].name);
            throw MovedInPart(failed, std::move(moved));
        }
        ++moved_;
    }
    finished_ = true;
    // The renames made durable; a folder that cannot be synced (some file
    // systems refuse) does not undo them.
    ::fsync(folderFd_.get());
}

void StagedFiles::takeBack() noexcept
{
    if (hiddenFd_.valid()) {
        // Only the files this run wrote, where they still are.
        for (std::size_t i = moved_; i < staged_.size(); ++i) {
            struct stat info {};
            const char* name = staged_[i].name.c_str();
            if (::fstatat(hiddenFd_.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                isFile(info, staged_[i].device, staged_[i].inode)) {
                ::unlinkat(hiddenFd_.get(), name, 0);
            }
        }
        hiddenFd_.reset();
        ::unlinkat(folderFd_.get(), hiddenName_.c_str(), AT_REMOVEDIR);
    }
    if (finished_ || moved_ > 0) return;
    folderFd_.reset();
    // The folders this run made, innermost first, while they are those and empty.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
        struct stat info {};
        if (::lstat(made->path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            static_cast<std::uint64_t>(info.st_dev) != made->device ||
            static_cast<std::uint64_t>(info.st_ino) != made->inode || ::rmdir(made->path.c_str()) != 0) {
            return;
        }
    }
}

} // namespace rom
