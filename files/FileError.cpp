#include "files/FileError.h"

namespace rom {

FileError::FileError(std::string action, std::filesystem::path file, std::string reason)
    : std::runtime_error("Cannot " + action + " file " + file.string() + ":\n" + reason + ".")
    , file_(std::move(file))
    , reason_(std::move(reason))
{
}

} // namespace rom
