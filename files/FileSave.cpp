#include "files/FileSave.h"

#include "files/FileDescriptor.h"
#include "files/FileError.h"
#include "files/LinkChain.h"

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

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace rom {

namespace {

const std::string kTakenName = "Another file has taken its name since it was opened, so nothing was written";
const std::string kOtherFolder = "Its name now leads to another folder than when it was opened, so nothing was written";
const std::string kSizeChanged =
    "Its size changed since it was opened, and it can only be written in place, which keeps its size";
constexpr std::string_view kTemporaryMark = ".kelvane-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
constexpr int kTemporaryAttempts = 100;
constexpr int kMostExchanges = 4;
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
    struct stat folderInfo {};
};

Place placeOf(const std::filesystem::path& target)
{
    const std::string name = target.filename().string();
    if (name.empty() || name == "." || name == "..") throw SystemCallFailed{EISDIR};
    Place place{FileDescriptor(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), name};
    check(place.folder.valid());
    check(::fstat(place.folder.get(), &place.folderInfo) == 0);
    return place;
}

bool sameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What `name` in the folder holds now, without following a link; nothing when it is free.
std::optional<struct stat> entryAt(const Place& place, const std::string& name)
{
    struct stat info {};
    if (::fstatat(place.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return info;
    if (errno == ENOENT) return std::nullopt;
    throw SystemCallFailed{errno};
}
std::optional<struct stat> entryAt(const Place& place) { return entryAt(place, place.name); }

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

// ".NAME.kelvane-", with NAME cut (at a character boundary) so that the
// prefix and its random letters fit the folder's limit on a name's length.
std::string temporaryPrefix(const Place& place)
{
    long longest = ::fpathconf(place.folder.get(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    const std::size_t added = 1 + kTemporaryMark.size() + kRandomLetters;
    const std::size_t room = static_cast<std::size_t>(longest) > added ? static_cast<std::size_t>(longest) - added : 0;
    std::size_t cut = std::min(place.name.size(), room);
    while (cut > 0 && cut < place.name.size() && (static_cast<unsigned char>(place.name[cut]) & 0xC0) == 0x80) --cut;
    return "." + place.name.substr(0, cut) + std::string(kTemporaryMark);
}

std::string temporaryName(const std::string& prefix, std::mt19937& random)
{
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    std::string name = prefix;
    for (std::size_t i = 0; i < kRandomLetters; ++i) name += kLetters[letter(random)];
    return name;
}

bool isTemporaryOf(const std::string& prefix, std::string_view name)
{
    if (name.size() != prefix.size() + kRandomLetters || !name.starts_with(prefix)) return false;
    return std::ranges::all_of(name.substr(prefix.size()), [](char c) { return kLetters.find(c) != kLetters.npos; });
}

// A save killed before its temporary file was renamed leaves it behind under
// its name (".NAME.kelvane-XXXXXX"). The next save of the same file removes
// those of its own name: regular files of one link that no running save
// holds (each save holds a lock on its temporary file until it is done).
void removeStaleTemporaries(const Place& place)
{
    const std::string prefix = temporaryPrefix(place);
    const int listing = ::openat(place.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* folder = ::fdopendir(listing);
    if (!folder) {
        ::close(listing);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(folder)) {
        if (isTemporaryOf(prefix, entry->d_name)) stale.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    for (const std::string& name : stale) {
        FileDescriptor fd(::openat(place.folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue; // a save in progress
        const auto now = entryAt(place, name);
        if (now && sameInode(*now, info)) ::unlinkat(place.folder.get(), name.c_str(), 0);
    }
}

// The new content's file beside the target, locked while the save runs. By
// default it has no name (O_TMPFILE) until it is whole and synced, so a save
// killed before that leaves nothing; where the folder's file system cannot
// make an unnamed file, it is created under its name at once. Removed again
// unless it was put in the target's place.
class TemporaryFile {
public:
    TemporaryFile(const Place& place, mode_t mode)
        : folder_(place.folder.get())
        , prefix_(temporaryPrefix(place))
    {
        fd_ = FileDescriptor(::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        // EISDIR: a kernel without O_TMPFILE; EOPNOTSUPP: a file system without it.
        if (!fd_.valid() && (errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL)) {
            std::mt19937 random(std::random_device{}());
            for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
                name_ = temporaryName(prefix_, random);
                fd_ = FileDescriptor(::openat(folder_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
                if (fd_.valid() || errno != EEXIST) break;
            }
            if (!fd_.valid()) name_.clear();
        }
        check(fd_.valid());
        ::flock(fd_.get(), LOCK_EX);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile()
    {
        if (!name_.empty() && !placed_) ::unlinkat(folder_, name_.c_str(), 0);
    }

    int fd() const { return fd_.get(); }
    const FileDescriptor& descriptor() const { return fd_; }
    const std::string& name() const { return name_; }

    // Gives an unnamed file its name, once it is whole and synced.
    void giveName()
    {
        if (!name_.empty()) return;
        std::mt19937 random(std::random_device{}());
        const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
            const std::string name = temporaryName(prefix_, random);
            // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; /proc serves everyone else.
            if (::linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0 ||
                ::linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return;
            }
            if (errno != EEXIST) throw SystemCallFailed{errno};
        }
        throw SystemCallFailed{EEXIST};
    }
    // Its name now belongs to what was put in its place: not to be removed.
    void placed() { placed_ = true; }

private:
    int folder_;
    std::string prefix_;
    std::string name_; // empty while it has none
    FileDescriptor fd_;
    bool placed_ = false;
};

// Where the rename cannot keep what the file is, so the caller writes in place.
struct RenameWouldChangeTheFile {};

std::vector<std::string> attributeNames(int fd)
{
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0 && (errno == ENOTSUP || errno == ENOSYS)) return {};
        check(size >= 0);
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue; // it grew meanwhile
        check(got >= 0);
        std::vector<std::string> names;
        list.resize(static_cast<std::size_t>(got));
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t end = std::min(list.find('\0', at), list.size());
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
}

std::optional<std::string> attribute(int fd, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0 && errno == ENODATA) return std::nullopt;
        check(size >= 0);
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        check(got >= 0);
        value.resize(static_cast<std::size_t>(got));
        return value;
    }
}

// Gives the temporary file the extended attributes of the file it replaces,
// its POSIX ACL (system.posix_acl_access) among them, and takes from it those
// the file lacks (an ACL inherited from the folder's default ACL). Where any
// cannot be copied, a rename would change the file: it is written in place.
void copyAttributes(const Place& place, const struct stat& entry, int temporary)
{
    FileDescriptor from(::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    // A file that cannot be looked at, or one that took the name since: the
    // write in place reads and checks it again.
    if (!from.valid() || ::fstat(from.get(), &info) != 0 || !sameInode(info, entry)) throw RenameWouldChangeTheFile{};
    try {
        const std::vector<std::string> names = attributeNames(from.get());
        for (const std::string& name : names) {
            const auto value = attribute(from.get(), name);
            if (!value || attribute(temporary, name) == value) continue;
            check(::fsetxattr(temporary, name.c_str(), value->data(), value->size(), 0) == 0);
        }
        for (const std::string& name : attributeNames(temporary)) {
            if (std::ranges::find(names, name) == names.end()) check(::fremovexattr(temporary, name.c_str()) == 0);
        }
    } catch (const SystemCallFailed&) {
        throw RenameWouldChangeTheFile{};
    }
}

// Puts the temporary file at the target's name. The name held `entry` when it
// was checked; whatever another program does meanwhile, only that file may be
// replaced. With RENAME_EXCHANGE the two names are swapped in one step, then
// what came out is looked at: the checked file is removed, anything else is
// swapped back and the save refused. A missing file is created only while the
// name is still free (RENAME_NOREPLACE).
void putInPlace(const std::filesystem::path& file, const Place& place, TemporaryFile& temporary,
                const std::optional<struct stat>& entry, const struct stat& written)
{
    const int folder = place.folder.get();
    const char* name = place.name.c_str();
    const char* temporaryName = temporary.name().c_str();
    if (!entry) {
        if (::renameat2(folder, temporaryName, folder, name, RENAME_NOREPLACE) == 0) return temporary.placed();
        if (errno == EEXIST) throw FileError("write", file, kTakenName);
    } else if (::renameat2(folder, temporaryName, folder, name, RENAME_EXCHANGE) == 0) {
        for (int exchange = 1; exchange <= kMostExchanges; ++exchange) {
            const auto out = entryAt(place, temporary.name());
            if (out && sameInode(*out, *entry)) {
                // Saved. An old file that stays (the folder refused) is stale:
                // the next save removes it.
                temporary.placed();
                ::unlinkat(folder, temporaryName, 0);
                return;
            }
            // The new content came back out: nothing was replaced.
            if (out && sameInode(*out, written)) throw FileError("write", file, kTakenName);
            // Another file had taken the name: it goes back.
            if (!out || ::renameat2(folder, temporaryName, folder, name, RENAME_EXCHANGE) != 0) break;
        }
        temporary.placed(); // what is left there now is no file of ours
        throw FileError("write", file, "Another file took its name during the save; it is now named " + temporary.name());
    }
    if (errno != EINVAL && errno != ENOSYS) throw SystemCallFailed{errno};

    // A file system or kernel without renameat2's flags: the name is checked
    // as close before the plain rename as it goes. Another program could still
    // rename a file over it between the two calls; only the exchange above
    // rules that out.
    const auto now = entryAt(place);
    if (entry ? !(now && sameInode(*now, *entry)) : now.has_value()) throw FileError("write", file, kTakenName);
    check(::renameat(folder, temporaryName, folder, name) == 0);
    temporary.placed();
}

// The default way: a temporary file written, synced and put in the target's
// place, so the target holds its old content or the new one, never a mix.
FileIdentity replaceWhole(const std::filesystem::path& file, const Place& place, const std::optional<struct stat>& entry,
                          std::span<const std::uint8_t> bytes)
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
    const int fd = temporary->fd();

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
        copyAttributes(place, *entry, fd);
        // After the owner, which clears the set-user and set-group bits, and
        // the ACL, whose mask sets the group's bits: all twelve bits, the
        // set-user, set-group and sticky bits too.
        check(::fchmod(fd, entry->st_mode & 07777) == 0);
        struct stat now {};
        check(::fstat(fd, &now) == 0);
        // A set-group bit the system would not keep (a group we are not in).
        if ((now.st_mode & 07777) != (entry->st_mode & 07777)) throw RenameWouldChangeTheFile{};
    }

    temporary->descriptor().writeAll(bytes);
    check(::fsync(fd) == 0);
    struct stat written {};
    check(::fstat(fd, &written) == 0);
    temporary->giveName();
    putInPlace(file, place, *temporary, entry, written);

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

// Where the rename would change what the file is: the span from the first to
// the last byte that differs is written into the file itself and synced. The
// file keeps its size and every byte outside that span.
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
        const std::filesystem::path end = endOfLinks(file);
        const Place place = placeOf(end);
        const auto folderDevice = static_cast<std::uint64_t>(place.folderInfo.st_dev);
        const auto folderInode = static_cast<std::uint64_t>(place.folderInfo.st_ino);
        if (opened) {
            // The links end elsewhere than at the open: a swapped link.
            if (end != opened->place) throw FileError("write", file, kTakenName);
            // A folder link re-pointed since: the file opened is not there.
            if (folderDevice != opened->folderDevice || folderInode != opened->folderInode) {
                throw FileError("write", file, kOtherFolder);
            }
        }
        removeStaleTemporaries(place);
        const auto entry = entryAt(place);
        requireOpenedFile(file, entry, opened);
        FileIdentity saved;
        // Another name of the same file would keep the old content after a rename.
        if (entry && entry->st_nlink > 1) {
            saved = writeInPlace(file, place, *entry, bytes);
        } else {
            try {
                saved = replaceWhole(file, place, entry, bytes);
            } catch (const RenameWouldChangeTheFile&) {
                saved = writeInPlace(file, place, *entry, bytes);
            }
        }
        saved.place = end;
        saved.folderDevice = folderDevice;
        saved.folderInode = folderInode;
        return saved;
    } catch (const SystemCallFailed& failed) {
        throw FileError("write", file, std::strerror(failed.error));
    } catch (const std::bad_alloc&) {
        throw FileError("write", file, "There is not enough memory to compare it");
    }
}

} // namespace rom
