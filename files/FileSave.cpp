#include "files/FileSave.h"

#include "files/FileDescriptor.h"
#include "files/FileError.h"
#include "files/FileSizeSignal.h"
#include "files/LinkChain.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <thread>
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
const std::string kChanged = "It was changed by another program since it was opened, so nothing was written";
const std::string kChangedDuring = "It was changed by another program during the save, so nothing was written";
const std::string kTakenDuring = "Another file took its name during the save, so nothing was written";
const std::string kMovedDuring = "Another program moved files at its name during the save, so nothing was written";
const std::string kKeptChanging = "Its name kept leading to other files during the save, so nothing was written";
// Why a file can only be written in place, after "It ".
const std::string kOtherLinks = "has other hard links";
const std::string kAnotherOwner = "belongs to another owner";
const std::string kAnotherGroup = "belongs to a group this user is not in";
const std::string kAttributes = "has extended attributes or an ACL that a new file cannot be given";
const std::string kSetGroupBit = "has a set-group-ID bit that a new file of this user cannot keep";
const std::string kClosedFolder = "lies in a folder that takes no new file";
constexpr std::string_view kTemporaryMark = ".kelvane-";
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLetters = 6;
constexpr int kTemporaryAttempts = 100;
constexpr int kMostExchanges = 4;
constexpr std::size_t kCompareChunk = 64 * 1024;
// A save of a few megabytes and its syncs end well within this; a lock held
// longer is another program's, which may hold it for good.
constexpr std::chrono::seconds kLockWait{5};
constexpr std::chrono::milliseconds kLongestLockPause{50};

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
bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Nothing written to it between the two looks: the same size and modification
// time. A rename, an exchange among them, changes only the change time.
bool sameWrites(const struct stat& a, const struct stat& b)
{
    return sameInode(a, b) && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim);
}
// Nothing done to it at all between the two looks.
bool untouched(const struct stat& a, const struct stat& b) { return sameWrites(a, b) && sameTime(a.st_ctim, b.st_ctim); }

// What `name` in the folder holds now, without following a link; nothing when it is free.
std::optional<struct stat> entryAt(const Place& place, const std::string& name)
{
    struct stat info {};
    if (::fstatat(place.folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return info;
    if (errno == ENOENT) return std::nullopt;
    throw SystemCallFailed{errno};
}
std::optional<struct stat> entryAt(const Place& place) { return entryAt(place, place.name); }

// Removes `name` from the folder while it holds `file`, and nothing that took its place.
void removeIfHolding(int folder, const std::string& name, const struct stat& file)
{
    struct stat now {};
    if (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode(now, file)) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

// A save writes the file that was opened, or creates a missing one; never a
// file that took its name, nor through a link that appeared at its place.
void requireExpectedFile(const std::filesystem::path& file, const std::optional<struct stat>& entry,
                         const ExpectedFile& expected)
{
    if (!entry) return;
    if (S_ISLNK(entry->st_mode)) throw FileError("write", file, kTakenName);
    if (!S_ISREG(entry->st_mode)) {
        throw FileError("write", file, "It is " + std::string(kindOfFile(entry->st_mode)) + ", not a ROM file");
    }
    if (expected.identity() && !identityOf(*entry).sameFileAs(*expected.identity())) {
        throw FileError("write", file, kTakenName);
    }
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
// make an unnamed file, it is created under its name at once. Its name is
// removed again unless it now names another file (the target's old one, or
// another program's).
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
        struct stat own {};
        if (!name_.empty() && ::fstat(fd_.get(), &own) == 0) removeIfHolding(folder_, name_, own);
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

private:
    int folder_;
    std::string prefix_;
    std::string name_; // empty while it has none
    FileDescriptor fd_;
};

// The file a save writes over: opened, locked, and checked under the lock.
// Without a descriptor, the name was free: the save creates the file.
struct Target {
    FileDescriptor fd{-1};
    struct stat checked {}; // what it was when checked
    int writeError = 0;     // why it could not be opened for writing; 0 when it was
};

// Takes the advisory lock that every save of Kelvane takes on the file it
// writes, waiting for another save to end, but only until `deadline`. A file
// system without such locks (some network ones) is saved without: the
// checks of times and bytes still stand.
void lockBefore(const std::filesystem::path& file, int fd, std::chrono::steady_clock::time_point deadline)
{
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return;
        if (std::chrono::steady_clock::now() + pause > deadline) {
            throw FileError("write", file,
                            "Another program kept it locked for " + std::to_string(kLockWait.count()) +
                                " seconds, so nothing was written");
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, kLongestLockPause);
    }
}

// Opens and locks the file the name leads to, and checks it: a regular file,
// the expected one, holding what it held. Looked at again once locked, since
// another save that held the lock may have put a new file in its place.
Target lockTarget(const std::filesystem::path& file, const Place& place, const ExpectedFile& expected)
{
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        const auto entry = entryAt(place);
        requireExpectedFile(file, entry, expected);
        if (!entry) return Target{};
        Target target;
        target.fd = FileDescriptor(::openat(place.folder.get(), place.name.c_str(), O_RDWR | kFlags));
        if (!target.fd.valid() && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
            // Not to be written in place; a new file may still replace it.
            target.writeError = errno;
            target.fd = FileDescriptor(::openat(place.folder.get(), place.name.c_str(), O_RDONLY | kFlags));
        }
        if (target.fd.valid()) {
            struct stat opened {};
            check(::fstat(target.fd.get(), &opened) == 0);
            if (sameInode(opened, *entry)) {
                lockBefore(file, target.fd.get(), deadline);
                const auto now = entryAt(place);
                if (now && sameInode(*now, opened)) {
                    check(::fstat(target.fd.get(), &target.checked) == 0);
                    if (expected.identity() && !identityOf(target.checked).sameContentAs(*expected.identity())) {
                        throw FileError("write", file, kChanged);
                    }
                    return target;
                }
            }
        } else if (errno == ELOOP) {
            throw FileError("write", file, kTakenName); // a link took its place
        } else if (errno != ENOENT) {
            throw SystemCallFailed{errno};
        }
        // The name led elsewhere by the open or once locked: looked at again.
        if (std::chrono::steady_clock::now() > deadline) throw FileError("write", file, kKeptChanging);
    }
}

// Where the exchange cannot keep what the file is, so the caller writes in
// place; `why` says so, after "It ".
struct RenameWouldChangeTheFile {
    std::string why;
};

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
void copyAttributes(int from, int temporary)
{
    try {
        const std::vector<std::string> names = attributeNames(from);
        for (const std::string& name : names) {
            const auto value = attribute(from, name);
            if (!value || attribute(temporary, name) == value) continue;
            check(::fsetxattr(temporary, name.c_str(), value->data(), value->size(), 0) == 0);
        }
        for (const std::string& name : attributeNames(temporary)) {
            if (std::ranges::find(names, name) == names.end()) check(::fremovexattr(temporary, name.c_str()) == 0);
        }
    } catch (const SystemCallFailed&) {
        throw RenameWouldChangeTheFile{kAttributes};
    }
}

// What a name holds, as the exchange sees it: nothing, the new file, the
// checked file (as checked, or written to since), or another file.
enum class Holds { Nothing, New, Old, OldWritten, Other };

Holds whatIsAt(const Place& place, const std::string& name, const struct stat& written, const Target& target)
{
    const auto entry = entryAt(place, name);
    if (!entry) return Holds::Nothing;
    if (sameInode(*entry, written)) return Holds::New;
    if (!target.fd.valid() || !sameInode(*entry, target.checked)) return Holds::Other;
    struct stat now {};
    check(::fstat(target.fd.get(), &now) == 0);
    return sameWrites(now, target.checked) ? Holds::Old : Holds::OldWritten;
}

// What another program left where, when the exchange could put neither the
// new file in place nor everything back.
std::string movedReport(Holds atName, Holds atTemporary, const std::string& temporaryName)
{
    std::string report = "Another program moved files at its name during the save: ";
    switch (atName) {
    case Holds::Nothing: report += "nothing has that name now"; break;
    case Holds::New: report += "it holds the new content"; break;
    case Holds::Old: report += "it holds what it held before"; break;
    case Holds::OldWritten: report += "it holds what another program wrote"; break;
    case Holds::Other: report += "it holds another program's file"; break;
    }
    if (atTemporary == Holds::Old) report += ", and the file as it was is named " + temporaryName;
    if (atTemporary == Holds::OldWritten || atTemporary == Holds::Other) {
        report += ", and a file another program put there is named " + temporaryName;
    }
    return report;
}

// After the exchange, what the two names hold decides. Saved: the new file
// at the name, and out of it the checked file, not written to since (or
// nothing, where another program took it away). Anything else that came out
// goes back, and is looked at again, a bounded number of times: the save
// fails once the new file is out of the name, and says what is where when
// another program keeps moving files.
void settleExchange(const std::filesystem::path& file, const Place& place, const TemporaryFile& temporary,
                    const Target& target, const struct stat& written)
{
    const int folder = place.folder.get();
    const char* name = place.name.c_str();
    const char* temporaryName = temporary.name().c_str();
    bool putBack = false;
    for (int step = 0;; ++step) {
        const Holds atTemporary = whatIsAt(place, temporary.name(), written, target);
        const Holds atName = whatIsAt(place, place.name, written, target);
        // Until something was put back, the new file had the name from the
        // exchange on, whatever moved it since.
        if ((atTemporary == Holds::Old || atTemporary == Holds::Nothing) && (atName == Holds::New || !putBack)) {
            // An old file that stays (the folder refused) is stale: the next
            // save removes it.
            if (atTemporary == Holds::Old) removeIfHolding(folder, temporary.name(), target.checked);
            return;
        }
        if (atTemporary == Holds::New) {
            // Out of the name again: nothing was replaced.
            if (atName == Holds::Other) throw FileError("write", file, kTakenDuring);
            throw FileError("write", file, atName == Holds::OldWritten ? kChangedDuring : kMovedDuring);
        }
        const bool foreignOut = atTemporary == Holds::Other || atTemporary == Holds::OldWritten;
        if (step < kMostExchanges && atName == Holds::Nothing && atTemporary != Holds::Nothing) {
            // The name was left free: what came out goes back to it, replacing nothing.
            if (::renameat2(folder, temporaryName, folder, name, RENAME_NOREPLACE) == 0) putBack = true;
        } else if (step < kMostExchanges && foreignOut) {
            // Another program's file, or the checked one written to since,
            // came out: it goes back to the name.
            if (::renameat2(folder, temporaryName, folder, name, RENAME_EXCHANGE) == 0) putBack = true;
        } else {
            // The new file was moved away by another program, or another
            // program keeps moving files: what is where is said as it is.
            throw FileError("write", file, movedReport(atName, atTemporary, temporary.name()));
        }
    }
}

// Puts the temporary file at the target's name. Only the checked file may be
// replaced, whatever another program does meanwhile: it is looked at once
// more just before, then the two names are exchanged in one step
// (RENAME_EXCHANGE) and what came out is looked at (settleExchange). A
// missing file is created only while the name is still free
// (RENAME_NOREPLACE).
void putInPlace(const std::filesystem::path& file, const Place& place, const TemporaryFile& temporary,
                const Target& target, const struct stat& written)
{
    const int folder = place.folder.get();
    const char* name = place.name.c_str();
    const char* temporaryName = temporary.name().c_str();
    if (!target.fd.valid()) {
        if (::renameat2(folder, temporaryName, folder, name, RENAME_NOREPLACE) == 0) return;
        if (errno == EEXIST) throw FileError("write", file, kTakenName);
    } else {
        struct stat now {};
        check(::fstat(target.fd.get(), &now) == 0);
        if (!untouched(now, target.checked)) throw FileError("write", file, kChangedDuring);
        if (::renameat2(folder, temporaryName, folder, name, RENAME_EXCHANGE) == 0) {
            return settleExchange(file, place, temporary, target, written);
        }
    }
    if (errno != EINVAL && errno != ENOSYS) throw SystemCallFailed{errno};

    // A file system or kernel without renameat2's flags: the name is checked
    // as close before the plain rename as it goes. Another program could still
    // rename a file over it between the two calls; only the exchange above
    // rules that out.
    const auto now = entryAt(place);
    if (target.fd.valid() ? !(now && sameInode(*now, target.checked)) : now.has_value()) {
        throw FileError("write", file, kTakenName);
    }
    check(::renameat(folder, temporaryName, folder, name) == 0);
}

// The default way: a temporary file written, synced and put in the target's
// place, so the target holds its old content or the new one, never a mix.
FileIdentity replaceWhole(const std::filesystem::path& file, const Place& place, const Target& target,
                          std::span<const std::uint8_t> bytes)
{
    const bool replacing = target.fd.valid();
    // A new file gets the usual 0666 less the umask; the temporary of an
    // existing one stays private until it has the target's bits.
    std::optional<TemporaryFile> temporary;
    try {
        temporary.emplace(place, replacing ? 0600 : 0666);
    } catch (const SystemCallFailed& failed) {
        // A folder that takes no new file may still hold a writable file.
        if (replacing && (failed.error == EACCES || failed.error == EPERM)) throw RenameWouldChangeTheFile{kClosedFolder};
        throw;
    }
    const int fd = temporary->fd();

    if (replacing) {
        const struct stat& entry = target.checked;
        struct stat created {};
        check(::fstat(fd, &created) == 0);
        // Only root can give a file another owner, or a group its owner is
        // not a member of (EINVAL: an owner unknown in this user namespace).
        if ((created.st_uid != entry.st_uid || created.st_gid != entry.st_gid) &&
            ::fchown(fd, entry.st_uid, entry.st_gid) != 0) {
            if (errno == EPERM || errno == EINVAL) {
                throw RenameWouldChangeTheFile{created.st_uid != entry.st_uid ? kAnotherOwner : kAnotherGroup};
            }
            throw SystemCallFailed{errno};
        }
        copyAttributes(target.fd.get(), fd);
        // After the owner, which clears the set-user and set-group bits, and
        // the ACL, whose mask sets the group's bits: all twelve bits, the
        // set-user, set-group and sticky bits too.
        check(::fchmod(fd, entry.st_mode & 07777) == 0);
        struct stat now {};
        check(::fstat(fd, &now) == 0);
        // A set-group bit the system would not keep (a group we are not in).
        if ((now.st_mode & 07777) != (entry.st_mode & 07777)) throw RenameWouldChangeTheFile{kSetGroupBit};
    }

    temporary->descriptor().writeAll(bytes);
    check(::fsync(fd) == 0);
    struct stat written {};
    check(::fstat(fd, &written) == 0);
    temporary->giveName();
    putInPlace(file, place, *temporary, target, written);

    // Make the rename itself durable. The new content is already in place,
    // so a folder that cannot be synced (some file systems refuse) is not a
    // failed save.
    ::fsync(place.folder.get());
    // Naming and exchanging the file changed its change time: the next save
    // must find it as it is now. Its size and modification time stay those
    // it was written with, so that a write by another program since it took
    // the name still shows.
    struct stat placed {};
    check(::fstat(fd, &placed) == 0);
    placed.st_size = written.st_size;
    placed.st_mtim = written.st_mtim;
    return identityOf(placed);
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
        const std::size_t got = fd.readSomeAt(chunk.data(), std::min(chunk.size(), bytes.size() - at), static_cast<off_t>(at));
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

// The same between two images of one size in memory.
std::pair<std::size_t, std::size_t> differingRange(std::span<const std::uint8_t> from, std::span<const std::uint8_t> to)
{
    const auto first = std::mismatch(from.begin(), from.end(), to.begin()).first;
    if (first == from.end()) return {0, 0};
    const auto last = std::mismatch(from.rbegin(), from.rend(), to.rbegin()).first;
    return {static_cast<std::size_t>(first - from.begin()), static_cast<std::size_t>(from.rend() - last)};
}

// True when `fd` holds `bytes` at `offset`.
bool holdsAt(const FileDescriptor& fd, std::span<const std::uint8_t> bytes, std::size_t offset)
{
    std::vector<std::uint8_t> chunk(std::min(kCompareChunk, bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t got = fd.readSomeAt(chunk.data(), std::min(chunk.size(), bytes.size() - at), static_cast<off_t>(offset + at));
        if (got == 0 || !std::equal(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got), bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
            return false;
        }
        at += got;
    }
    return true;
}

// Where the exchange would change what the file is (`why`): the span from
// the first to the last byte that differs is written into the file itself
// and synced. The file keeps its size and every byte outside that span. The
// span runs between the bytes it held when read and the new ones, and is
// written only while it still holds those: another program's write elsewhere
// in the file stays, and one there stops the save. A file agreed to be
// written over as it is now, or not read first, is compared as it is now.
FileIdentity writeInPlace(const std::filesystem::path& file, Target& target, std::span<const std::uint8_t> bytes,
                          const ExpectedFile& expected, const std::string& why)
{
    if (target.writeError != 0) throw SystemCallFailed{target.writeError};
    const auto size = static_cast<std::uintmax_t>(target.checked.st_size);
    if (size != bytes.size()) {
        throw FileError("write", file,
                        "It " + why + ", so it can only be written in place, which keeps its size; it holds " +
                            std::to_string(size) + " bytes and the new content " + std::to_string(bytes.size()) +
                            ", so nothing was written");
    }
    // Looked at once more, as close before the write as it goes.
    struct stat now {};
    check(::fstat(target.fd.get(), &now) == 0);
    if (!untouched(now, target.checked)) throw FileError("write", file, kChangedDuring);
    std::pair<std::size_t, std::size_t> span;
    if (const auto& content = expected.content()) {
        if (content->size() != bytes.size()) throw FileError("write", file, kChanged);
        span = differingRange(*content, bytes);
        if (!holdsAt(target.fd, content->subspan(span.first, span.second - span.first), span.first)) {
            throw FileError("write", file, kChanged);
        }
    } else {
        span = differingRange(target.fd, bytes);
    }
    const auto [first, last] = span;
    target.fd.writeAllAt(bytes.subspan(first, last - first), static_cast<off_t>(first));
    check(::fsync(target.fd.get()) == 0);
    struct stat info {};
    check(::fstat(target.fd.get(), &info) == 0);
    target.fd.close();
    return identityOf(info);
}

} // namespace

FileIdentity saveFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                      const ExpectedFile& expected)
{
    ignoreFileSizeSignal();
    try {
        const std::filesystem::path end = endOfLinks(file);
        const Place place = placeOf(end);
        const auto folderDevice = static_cast<std::uint64_t>(place.folderInfo.st_dev);
        const auto folderInode = static_cast<std::uint64_t>(place.folderInfo.st_ino);
        if (const auto& opened = expected.identity()) {
            // The links end elsewhere than at the open: a swapped link.
            if (end != opened->place) throw FileError("write", file, kTakenName);
            // A folder link re-pointed since: the file opened is not there.
            if (folderDevice != opened->folderDevice || folderInode != opened->folderInode) {
                throw FileError("write", file, kOtherFolder);
            }
        }
        removeStaleTemporaries(place);
        Target target = lockTarget(file, place, expected);
        FileIdentity saved;
        // Another name of the same file would keep the old content after a rename.
        if (target.fd.valid() && target.checked.st_nlink > 1) {
            saved = writeInPlace(file, target, bytes, expected, kOtherLinks);
        } else {
            try {
                saved = replaceWhole(file, place, target, bytes);
            } catch (const RenameWouldChangeTheFile& reason) {
                saved = writeInPlace(file, target, bytes, expected, reason.why);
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
