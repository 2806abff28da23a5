#pragma once

#include "files/FileDescriptor.h"
#include "files/FileError.h"
#include "files/SameFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rom {

// What a name in a folder holds now. `itself` is the entry, a link not
// followed (nothing: the name is free); `leadsTo` what it reaches, links
// followed (nothing for a free name and for a link that leads nowhere).
// Looking opens nothing, so a named pipe or a device is only looked at.
struct NameInFolder {
    std::optional<FileLocation> itself;
    std::optional<FileLocation> leadsTo;
};

// Files moved in before one could not be: `moved` names them, in order, and
// the message says why the next one could not be.
class MovedInPart : public FileError {
public:
    MovedInPart(const FileError& failed, std::vector<std::string> moved)
        : FileError(failed)
        , moved_(std::move(moved))
    {
    }
    const std::vector<std::string>& moved() const noexcept { return moved_; }

private:
    std::vector<std::string> moved_;
};

// New files for one folder, written apart and put at their names together at
// the end, so that a run that fails while writing leaves the folder as it
// was. Each is written and closed in a hidden folder of this run
// inside the folder (".kelvane-files-XXXXXX", private to the user), created
// new there, never opened through a name that holds something already. The
// folder is reached through its own descriptor from the first look on, so a
// folder renamed or swapped half-way sends nothing elsewhere.
//
// Moving in puts each file at its name with a rename, which never opens or
// writes what the name holds: a name free when it was checked only while it
// is still free; a name that held a regular file only while it holds that
// very file (the two exchanged, and what came out put back when it is
// anything else).
//
// What is not moved in is taken back when the object goes: the hidden folder
// and the files in it that this run wrote; the folder itself and the parents
// this run made for it, while nothing was moved in and they are empty. A run
// killed half-way may leave its hidden folder behind.
class StagedFiles {
public:
    // Looks at `folder`, opening it when it is one; a missing folder is made
    // only at the first write. Throws FileError ("write", the folder): the
    // name holds something else than a folder, or cannot be looked at.
    explicit StagedFiles(std::filesystem::path folder);
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    const std::filesystem::path& folder() const noexcept { return folder_; }

    // What the bare file name `name` holds in the folder now: free while the
    // folder is missing. Throws FileError when it cannot be looked at.
    NameInFolder lookAt(const std::string& name) const;

    // Writes `bytes` as a new file to go to `name`, which held `checked`
    // when the caller looked (nothing: free; else a regular file, which
    // the move replaces only while the name still holds it). The folder,
    // with its missing parents, and the hidden folder are made first. Throws
    // FileError naming the file in the folder, with nothing moved in.
    void write(const std::string& name, std::span<const std::uint8_t> bytes,
               const std::optional<FileLocation>& checked);

    // Syncs the files written, so that no name is given a file the disk has
    // not got, and hears of a write the disk failed since. Throws FileError
    // naming the folder, with nothing moved in.
    void sync();

    // Puts every file written at its name, in the order written, then syncs
    // the folder. Throws FileError when the first cannot be put there
    // (nothing moved in), MovedInPart when a later one cannot.
    void moveIn();

private:
    struct Staged {
        std::string name;
        std::optional<FileLocation> checked;
        std::uint64_t device = 0, inode = 0; // the file written
    };
    struct MadeFolder {
        std::filesystem::path path;
        std::uint64_t device = 0, inode = 0;
    };

    void openOrMakeFolder();
    void makeHiddenFolder();
    void moveOne(const Staged& file);
    void takeBack() noexcept;

    std::filesystem::path folder_;
    FileDescriptor folderFd_;
    std::vector<MadeFolder> made_; // the folders this run made, outermost first
    std::string hiddenName_;
    FileDescriptor hiddenFd_;
    std::vector<Staged> staged_;
    std::size_t moved_ = 0;
    bool finished_ = false; // every file moved in
};

} // namespace rom
