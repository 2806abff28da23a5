#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace rom {

// A file that could not be read or written. The message names the file and
// the system's reason in plain words; the window layer shows it as it is.
class FileError : public std::runtime_error {
public:
    FileError(std::string action, std::filesystem::path file, std::string reason);

    const std::filesystem::path& file() const noexcept { return file_; }
    const std::string& reason() const noexcept { return reason_; }

private:
    std::filesystem::path file_;
    std::string reason_;
};

} // namespace rom
