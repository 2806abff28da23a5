#include "RomImage.h"

#include "FileError.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

namespace {

constexpr std::size_t kMaxImageSize = std::numeric_limits<Offset>::max();

std::string systemReason(int error) { return std::strerror(error); }

// A failed system call inside the save, carrying its errno.
struct SystemCallFailed {
    int error;
};

void check(bool succeeded)
{
    if (!succeeded) throw SystemCallFailed{errno};
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    int get() const { return fd_; }
    // Closes now and reports close's own error (NFS may report a failed
    // write only here).
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// One read() that is retried when a signal interrupts it; 0 at the end.
std::size_t readSome(int fd, std::uint8_t* into, std::size_t count)
{
    for (;;) {
        const ssize_t got = ::read(fd, into, count);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw SystemCallFailed{errno};
    }
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file)
{
    const auto fail = [&](int error) -> FileError { return FileError("read", file, systemReason(error)); };

    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw fail(errno);

    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw fail(errno);
    if (S_ISDIR(info.st_mode)) throw fail(EISDIR);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxImageSize) throw fail(EFBIG);

    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const std::size_t got = readSome(fd.get(), bytes.data() + filled, bytes.size() - filled);
            if (got == 0) break;
            filled += got;
        }
        bytes.resize(filled);
        // A file that grew since fstat is read on to its real end.
        std::uint8_t more[4096];
        while (const std::size_t got = readSome(fd.get(), more, sizeof more)) {
            if (bytes.size() + got > kMaxImageSize) throw fail(EFBIG);
            bytes.insert(bytes.end(), more, more + got);
        }
    } catch (const SystemCallFailed& failed) {
        throw fail(failed.error);
    } catch (const std::bad_alloc&) {
        throw FileError("read", file, "There is not enough memory to hold it");
    }
    return bytes;
}

// The file a save really replaces: the end of a chain of symbolic links, so
// that the links themselves stay.
std::filesystem::path saveDestination(const std::filesystem::path& file)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, error))) return file;
    const auto resolved = std::filesystem::weakly_canonical(file, error);
    if (error) throw FileError("write", file, error.message());
    return resolved;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

void writeAll(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw SystemCallFailed{errno};
        if (written == 0) throw SystemCallFailed{ENOSPC};
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

} // namespace

RomImage::RomImage(std::vector<std::uint8_t> bytes)
    : bytes_(std::move(bytes))
{
}

void RomImage::load(const std::filesystem::path& file)
{
    // Read into a new buffer first so that a failed load changes nothing.
    bytes_ = readWholeFile(file);
}

void RomImage::save(const std::filesystem::path& file) const
{
    const std::filesystem::path target = saveDestination(file);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // A hidden name beside the target, so the rename never crosses file systems.
    std::string hiddenName = ".";
    hiddenName += target.filename().string();
    hiddenName += ".kelvane-XXXXXX";
    std::string temporaryName = (folder / hiddenName).string();
    FileDescriptor fd(::mkostemp(temporaryName.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError("write", file, systemReason(errno));

    try {
        // Keep the permission bits (and, where allowed, the owner) of the
        // file being replaced; a new file gets the usual default.
        struct stat previous {};
        if (::stat(target.c_str(), &previous) == 0) {
            check(::fchmod(fd.get(), previous.st_mode & 07777) == 0);
            [[maybe_unused]] const int ignored = ::fchown(fd.get(), previous.st_uid, previous.st_gid);
        } else {
            check(::fchmod(fd.get(), 0666 & ~currentUmask()) == 0);
        }
        writeAll(fd.get(), bytes_);
        check(::fsync(fd.get()) == 0);
        check(fd.close() == 0);
        check(::rename(temporaryName.c_str(), target.c_str()) == 0);
    } catch (const SystemCallFailed& failed) {
        ::unlink(temporaryName.c_str());
        throw FileError("write", file, systemReason(failed.error));
    }

    // Make the rename itself durable. The new content is already in place,
    // so a folder that cannot be synced (some file systems refuse) is not a
    // failed save.
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.get() >= 0) ::fsync(folderFd.get());
}

std::optional<std::uint8_t> RomImage::readByte(Offset offset) const
{
    if (!holds(offset, 1)) return std::nullopt;
    return bytes_[static_cast<std::size_t>(offset)];
}

void RomImage::writeByte(Offset offset, std::uint8_t value)
{
    if (!holds(offset, 1)) {
        throw OutsideImageError("Offset " + std::to_string(offset) + " lies outside the ROM image of " +
                                std::to_string(bytes_.size()) + " bytes.");
    }
    bytes_[static_cast<std::size_t>(offset)] = value;
}

bool RomImage::holds(Offset offset, Offset count) const
{
    return offset >= 0 && count >= 0 &&
           static_cast<std::int64_t>(offset) + count <= static_cast<std::int64_t>(bytes_.size());
}

} // namespace rom
