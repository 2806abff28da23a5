#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <sys/types.h>

namespace rom {

// A system call of the file layer that failed, with its errno. The load and
// the save turn it into a FileError that names the file.
struct SystemCallFailed {
    int error;
};

// Throws SystemCallFailed with the current errno unless `succeeded`.
void check(bool succeeded);

// Owns one file descriptor and closes it on every path out of a scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    // Closes it now, ignoring close's result.
    void reset() noexcept;
    // Closes it now and throws close's own error: NFS may report a failed
    // write only here.
    void close();

    // One read(), retried when a signal interrupts it; 0 at the end of the file.
    std::size_t readSome(std::uint8_t* into, std::size_t count) const;
    // The same at `offset`, leaving the file's position as it is.
    std::size_t readSomeAt(std::uint8_t* into, std::size_t count, off_t offset) const;
    // Writes all of `bytes` at the current position, or at `offset`.
    void writeAll(std::span<const std::uint8_t> bytes) const;
    void writeAllAt(std::span<const std::uint8_t> bytes, off_t offset) const;

private:
    int release() noexcept;

    int fd_;
};

} // namespace rom
