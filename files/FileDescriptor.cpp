/*
 * Wraps a POSIX descriptor, with -1 for none, and turns failed calls into SystemCallFailed. Moving
 * and closing go through release or reset, which leave -1 behind, so a descriptor has one owner.
 */
#include "files/FileDescriptor.h"

#include <cerrno>

#include <unistd.h>

namespace rom {

void check(bool succeeded)
{
    // errno belongs to the latest failure, so nothing may run between the call and this check.
    if (!succeeded) throw SystemCallFailed{errno};
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void FileDescriptor::reset() noexcept
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void FileDescriptor::close()
{
    // Given up before the call, so that after a failed close the destructor does not close the
    // number again.
    const int result = ::close(release());
    check(result == 0);
}

int FileDescriptor::release() noexcept
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::size_t FileDescriptor::readSome(std::uint8_t* into, std::size_t count) const
{
    for (;;) {
        const ssize_t got = ::read(fd_, into, count);
        // May be fewer bytes than asked for; a caller that needs them all has to call again.
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw SystemCallFailed{errno};
    }
}

std::size_t FileDescriptor::readSomeAt(std::uint8_t* into, std::size_t count, off_t offset) const
{
    for (;;) {
        const ssize_t got = ::pread(fd_, into, count, offset);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw SystemCallFailed{errno};
    }
}

void FileDescriptor::writeAll(std::span<const std::uint8_t> bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw SystemCallFailed{errno};
        // A write of 0 sets no errno, and trying again could loop for ever.
        if (written == 0) throw SystemCallFailed{ENOSPC};
        // After 4096 of 10000 bytes, the next round writes the remaining 5904.
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void FileDescriptor::writeAllAt(std::span<const std::uint8_t> bytes, off_t offset) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) throw SystemCallFailed{errno};
        if (written == 0) throw SystemCallFailed{ENOSPC};
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
}

} // namespace rom
