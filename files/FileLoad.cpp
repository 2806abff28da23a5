#include "files/FileLoad.h"

#include "core/Texts.h"
#include "files/FileDescriptor.h"
#include "files/FileError.h"
#include "files/LinkChain.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace rom {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
const std::string kTooLarge(kTooLargeReason);
const std::string kGrewTooLarge = "It grew past 8 MiB, the largest Game Boy cartridge, while it was read";

FileError readError(const std::filesystem::path& file, std::string reason)
{
    return FileError("read", file, std::move(reason));
}

void requireRomSizedRegularFile(const std::filesystem::path& file, const struct stat& info)
{
    if (!S_ISREG(info.st_mode)) {
        throw readError(file, "It is " + std::string(kindOfFile(info.st_mode)) + ", not a ROM file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kLargestRomSize) throw readError(file, kTooLarge);
}

ImageBytes readToEnd(const std::filesystem::path& file, const FileDescriptor& fd, std::size_t expected)
{
    // Not cleared first (see ImageBytes): only what the reads filled is kept.
    ImageBytes bytes(expected);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const std::size_t got = fd.readSome(bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    // A file that grew since it was looked at is read on to its real end,
    // but never past the largest cartridge.
    std::vector<std::uint8_t> more(kReadChunk);
    while (const std::size_t got = fd.readSome(more.data(), more.size())) {
        if (bytes.size() + got > kLargestRomSize) throw readError(file, kGrewTooLarge);
        bytes.insert(bytes.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(got));
    }
    return bytes;
}

// Where the name's links end and the folder that lies in, for the save to
// check: a save writes there only while they are the same.
void rememberPlace(const std::filesystem::path& file, const struct stat& opened, FileIdentity& identity)
{
    try {
        identity.place = endOfLinks(file);
    } catch (const FileError& error) {
        throw readError(file, error.reason());
    }
    struct stat folder {};
    check(::stat(folderOf(identity.place).c_str(), &folder) == 0);
    identity.folderDevice = static_cast<std::uint64_t>(folder.st_dev);
    identity.folderInode = static_cast<std::uint64_t>(folder.st_ino);
    // The name must still lead to the file that was read.
    struct stat now {};
    check(::lstat(identity.place.c_str(), &now) == 0);
    if (now.st_dev != opened.st_dev || now.st_ino != opened.st_ino) {
        throw readError(file, "It was replaced by another file while it was read");
    }
}

} // namespace

LoadedFile loadFile(const std::filesystem::path& file)
{
    try {
        // Looked at before it is opened: opening a device may have effects of
        // its own, and opening a named pipe may wait for a writer forever.
        struct stat info {};
        check(::stat(file.c_str(), &info) == 0);
        requireRomSizedRegularFile(file, info);

        // Then looked at again through the opened descriptor, since the name
        // may lead elsewhere by now; O_NONBLOCK keeps even that open from waiting.
        FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        check(fd.valid());
        check(::fstat(fd.get(), &info) == 0);
        requireRomSizedRegularFile(file, info);

        LoadedFile loaded{readToEnd(file, fd, static_cast<std::size_t>(info.st_size)), identityOf(info)};
        rememberPlace(file, info, loaded.identity);
        return loaded;
    } catch (const SystemCallFailed& failed) {
        throw readError(file, std::strerror(failed.error));
    } catch (const std::bad_alloc&) {
        throw readError(file, "There is not enough memory to hold it");
    }
}

} // namespace rom
