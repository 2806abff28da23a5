/*
 * Builds the message in the base class first, before file and reason are moved away.
 */
#include "files/FileError.h"

#include "core/Texts.h"

namespace rom {

FileError::FileError(std::string action, std::filesystem::path file, std::string reason)
    : std::runtime_error(fileErrorText(action, file.string(), reason))
    , file_(std::move(file))
    , reason_(std::move(reason))
{
}

} // namespace rom
