#pragma once

#include "core/FrontPicture.h"
#include "files/FileIdentity.h"
#include "files/StagedFiles.h"

#include <filesystem>
#include <span>
#include <string>

namespace cli {

// A front picture and the file name it goes to in the pictures' folder.
struct PictureFile {
    std::string name; // "001-bulbasaur.png"
    rom::Picture picture;
};

// The pictures of species --pictures DIR, written as safely as the ROM: every
// name checked before any file is written, and each picture a new file,
// written apart, that takes its name only at the end (rom::StagedFiles), so
// that nothing is ever written through what a name held.
class PictureFolder {
public:
    // Checks where each picture goes in `folder`, for the ROM `rom` read as
    // `opened`, then writes them apart. Throws UsageError, with nothing
    // written, for a name that leads to the ROM (the file read, or what its
    // name leads to now) or holds anything but a regular file: a symbolic
    // link (to anywhere, or nowhere), a named pipe, a device, a folder.
    // Throws rom::FileError when the folder name holds something else than a
    // folder, or a picture cannot be written; nothing is then left, and a
    // folder made for the pictures is removed again.
    PictureFolder(const std::filesystem::path& folder, const std::filesystem::path& rom,
                  const rom::FileIdentity& opened, std::span<const PictureFile> pictures);

    // Puts each picture at its name, replacing a regular file there. Throws
    // rom::FileError when none could be put there (nothing written), or
    // WrittenInPart naming those put there before one could not be.
    void moveIn();

private:
    rom::StagedFiles files_;
};

} // namespace cli
