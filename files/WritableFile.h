#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rom {

// What every face calls a file a save could write neither way.
inline constexpr std::string_view kNotWritableCaption = "File is not writable";
// The reason for a file whose permission bits keep us from writing it.
inline constexpr std::string_view kReadOnlyReason = "The file is read-only.";

// Why a save could write `file` neither way, as a sentence ("The file is
// read-only."), or nothing when it could. A file that a rename cannot keep
// as it is gets written in place, so an existing file needs only to be
// writable; a missing one needs a folder that takes it (where the chain of
// links ends, if the name is a link whose file is gone). Writable is judged
// by the permission bits that apply to us, like a read-only mark: root,
// whom the system lets write anyway, is refused the same files.
std::optional<std::string> whyNotWritable(const std::filesystem::path& file);

} // namespace rom
