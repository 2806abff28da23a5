#include "FileSave.h"

#include "FileDescriptor.h"
#include "FileError.h"
#include "LinkChain.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rom {

namespace {

const std::string kTakenName = "Another file has taken its name since it was opened, so nothing was written";
const std::string kSizeChanged =
    "Its size changed since it was opened, and it can only be written in place, which keeps its size";
constexpr std::string_view kTemporaryMark = ".kelvane-";
constexpr std::size_t kRandomLetters = 6;
constexpr int kTemporaryAttempts = 100;
constexpr std::size_t kCompareChunk = 64 * 1024;

// A file-size limit (ulimit -f) must fail the write with EFBIG rather than
// kill the program, and the user's edits with it. The signal is ignored for
// the whole process and never set back, so no other thread sees it change.
void ignoreFileSizeSignal()
{
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// The folder and the name in it that a save writes. Everything below works
// relative to the opened folder, so a folder renamed or swapped half-way
// cannot send part of the save elsewhere.
struct Place {
    FileDescriptor folder;
    std::string name;
};

Place placeOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") throw SystemCallFailed{EISDIR};
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    check(fd.valid());
    return {std::move(fd), name};
}

// What the name holds now, without following a link; nothing when it is free.
std::optional<struct stat> entryAt(const Place& place)
{
    struct stat info {};
    if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return info;
    if (errno == ENOENT) return std::nullopt;
    throw SystemCallFailed{errno};
}

// A save writes the file that was opened, or creates a missing one; never a
// file that took its name, nor through a link that appeared at its place.
void requireOpenedFile(const std::filesystem::path& file, const std::optional<struct stat>& entry,
                       const std::optional<FileIdentity>& opened)
{
    if (!entry) return;
    if (S_ISLNK(entry->st_mode)) throw FileError("write", file, kTakenName);
    if (!S_ISREG(entry->st_mode)) {
        throw FileError("write", file, "It is " + std::string(kindOfFile(entry->st_mode)) + ", not a ROM file");
    }
    if (opened && !identityOf(*entry).sameFileAs(*opened)) throw FileError("write", file, kTakenName);
}

// ".NAME.kelvane-XXXXXX", with NAME cut (at a character boundary) so that the
// whole fits the folder's limit on a name's length.
std::string temporaryName(const Place& place, std::mt19937& random)
{
    long longest = ::fpathconf(place.folder.get(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    const std::size_t added = 1 + kTemporaryMark.size() + kRandomLetters;
    const std::size_t room = static_cast<std::size_t>(longest) > added ? static_cast<std::size_t>(longest) - added : 0;
    std::size_t cut = std::min(place.name.size(), room);
    while (cut > 0 && cut < place.name.size() && (static_cast<unsigned char>(place.name[cut]) & 0xC0) == 0x80) --cut;

    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    std::string name = "." + place.name.substr(0, cut) + std::string(kTemporaryMark);
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
    return name;
}

// A new file beside the target that is removed again unless it was renamed
// over the target.
class TemporaryFile {
public:
    TemporaryFile(const Place& place, mode_t mode) : folder_(place.folder.get())
    {
        std::mt19937 random(std::random_device{}());
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            name_ = temporaryName(place, random);
            fd_ = FileDescriptor(::openat(folder_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (fd_.valid() || errno != EEXIST) break;
        }
        check(fd_.valid());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!renamed_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    const FileDescriptor& fd() const { return fd_; }
    FileDescriptor& fd() { return fd_; }
    void renameOver(const std::string& target)
    {
        check(::renameat(folder_, name_.c_str(), folder_, target.c_str()) == 0);
        renamed_ = true;
    }

private:
    int folder_;
    std::string name_;
    FileDescriptor fd_;
    bool renamed_ = false;
};

// Where the rename cannot keep what the file is, so the caller writes in place.
struct RenameWouldChangeTheFile {};

// The default way: a temporary file written, synced and renamed over the
// target, so the target holds its old content or the new one, never a mix.
FileIdentity replaceWhole(const std::filesystem::path& file, const Place& place, const std::optional<struct stat>& entry,
                          std::span<const std::uint8_t> bytes, const std::optional<FileIdentity>& opened)
{
    // A new file gets the usual 0666 less the umask; the temporary of an
    // existing one stays private until it has the target's bits.
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(place, entry ? 0600 : 0666);
    } catch (const SystemCallFailed& failed) {
        // A folder that takes no new file may still hold a writable file.
        if (entry && (failed.error == EACCES || failed.error == EPERM)) throw RenameWouldChangeTheFile{};
        throw;
    }
    const int fd = temporary->fd().get();

    if (entry) {
        struct stat created {};
        check(::fstat(fd, &created) == 0);
        // Only root can give a file another owner, or a group its owner is
        // not a member of (EINVAL: an owner unknown in this user namespace).
        if ((created.st_uid != entry->st_uid || created.st_gid != entry->st_gid) &&
            ::fchown(fd, entry->st_uid, entry->st_gid) != 0) {
            if (errno == EPERM || errno == EINVAL) throw RenameWouldChangeTheFile{};
            throw SystemCallFailed{errno};
        }
        // After the owner, which clears the set-user and set-group bits.
        check(::fchmod(fd, entry->st_mode & 07777) == 0);
    }

    temporary->fd().writeAll(bytes);
    check(::fsync(fd) == 0);
    struct stat written {};
    check(::fstat(fd, &written) == 0);
    temporary->fd().close();

    // The name may have changed hands while the temporary was written.
    requireOpenedFile(file, entryAt(place), opened);
    temporary->renameOver(place.name);

    // Make the rename itself durable. The new content is already in place,
    // so a folder that cannot be synced (some file systems refuse) is not a
    // failed save.
    ::fsync(place.folder.get());
    return identityOf(written);
}

// The first and one past the last position at which `fd`'s content differs
// from `bytes`; an empty range when they are equal.
std::pair<std::size_t, std::size_t> differingRange(const FileDescriptor& fd, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> chunk(kCompareChunk);
    std::size_t first = bytes.size();
    std::size_t last = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t got = fd.readSome(chunk.data(), std::min(chunk.size(), bytes.size() - at));
        if (got == 0) throw SystemCallFailed{EIO}; // shorter than its own size a moment ago
        for (std::size_t i = 0; i < got; ++i) {
            if (chunk[i] == bytes[at + i]) continue;
            first = std::min(first, at + i);
            last = at + i + 1;
        }
        at += got;
    }
    return first < last ? std::pair{first, last} : std::pair{std::size_t{0}, std::size_t{0}};
}

// Where the rename would change what the file is: the bytes that differ (the
// edited record) are written into the file itself and synced. The file keeps
// its size and every byte outside the edit.
FileIdentity writeInPlace(const std::filesystem::path& file, const Place& place, const struct stat& entry,
                          std::span<const std::uint8_t> bytes)
{
    FileDescriptor fd(::openat(place.folder.get(), place.name.c_str(),
                               O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() && errno == ELOOP) throw FileError("write", file, kTakenName);
    check(fd.valid());
    struct stat info {};
    check(::fstat(fd.get(), &info) == 0);
    // The descriptor must be the file that was checked, not one swapped in since.
    if (!S_ISREG(info.st_mode) || !identityOf(info).sameFileAs(identityOf(entry))) {
        throw FileError("write", file, kTakenName);
    }
    if (static_cast<std::uintmax_t>(info.st_size) != bytes.size()) throw FileError("write", file, kSizeChanged);

    const auto [first, last] = differingRange(fd, bytes);
    fd.writeAllAt(bytes.subspan(first, last - first), static_cast<off_t>(first));
    check(::fsync(fd.get()) == 0);
    check(::fstat(fd.get(), &info) == 0);
    fd.close();
    return identityOf(info);
}

} // namespace

FileIdentity saveFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                      const std::optional<FileIdentity>& opened)
{
    ignoreFileSizeSignal();
    try {
        const Place place = placeOf(endOfLinks(file));
        const auto entry = entryAt(place);
        requireOpenedFile(file, entry, opened);
        // Another name of the same file would keep the old content after a rename.
        if (entry && entry->st_nlink > 1) return writeInPlace(file, place, *entry, bytes);
        try {
            return replaceWhole(file, place, entry, bytes, opened);
        } catch (const RenameWouldChangeTheFile&) {
            return writeInPlace(file, place, *entry, bytes);
        }
    } catch (const SystemCallFailed& failed) {
        throw FileError("write", file, std::strerror(failed.error));
    } catch (const std::bad_alloc&) {
        throw FileError("write", file, "There is not enough memory to compare it");
    }
}

} // namespace rom
