#pragma once

#include "files/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace rom {

// What a save expects to find at the name it writes, so that it never
// undoes what another program (another Kelvane too) saved there meanwhile.
class ExpectedFile {
public:
    // Nothing: whatever regular file the name leads to is written, and a
    // missing one created. For a file named only as a destination.
    ExpectedFile() = default;
    ExpectedFile(std::nullopt_t) {}

    // The file as it was read (or last saved), holding `content`: it must
    // still be that file, of that size and with those times. Written in
    // place, only the span where the new bytes differ from `content` is
    // written, and only while the file still holds `content` there.
    // `content` must outlive the save.
    static ExpectedFile asRead(const FileIdentity& identity, std::span<const std::uint8_t> content)
    {
        ExpectedFile expected;
        expected.identity_ = identity;
        expected.content_ = content;
        return expected;
    }

    // The file as found now, changed by another program since it was read,
    // which the user agreed to write over whatever it holds: it must still
    // be that file as it was found. Written in place, the span where the new
    // bytes differ from what it holds is written.
    static ExpectedFile asFound(const FileIdentity& identity)
    {
        ExpectedFile expected;
        expected.identity_ = identity;
        return expected;
    }

    const std::optional<FileIdentity>& identity() const { return identity_; }
    const std::optional<std::span<const std::uint8_t>>& content() const { return content_; }

private:
    std::optional<FileIdentity> identity_;
    std::optional<std::span<const std::uint8_t>> content_;
};

// Writes `bytes` as the whole content of `file` and tells what the name
// leads to afterwards.
//
// The file written is the one the name leads to through any symbolic links,
// which stay links (a link whose file is gone gets its file created). When
// `expected` names a file and the name now leads to another file, or that
// file changed in size, modification time or change time, nothing is
// written: the save stops with a FileError. A missing file is created.
//
// Every save of Kelvane takes an advisory lock on the file (flock) from its
// check to its last write, so that two saves of one file, in one process or
// two, take turns and the second sees what the first wrote. A lock another
// program holds for longer than a few seconds fails the save.
//
// By default a temporary file beside the target is written, synced, given
// the target's owner, group, permission bits and attributes, and exchanged
// with it in one step, and the folder is synced: the file holds its old
// content or the new one. What came out of the exchange is looked at: only
// the checked file, unchanged, is removed; anything else another program
// put there goes back. Where the exchange would change what the file is
// (another owner or group that cannot be given back, other hard links, a
// folder that takes no new file), the span from the first to the last byte
// that differs is written into the file itself and synced instead; the file
// keeps its size and every other byte. A refused or failed save leaves no
// temporary file behind and, but for a write in place cut short by the
// system, the file as it was. A file-size limit fails the save instead of
// killing the program: SIGXFSZ is ignored from the first save on. Throws
// FileError.
FileIdentity saveFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                      const ExpectedFile& expected);

} // namespace rom
