// The image's load and save: the file layer's half of RomImage, left out
// of the browser build, where the page hands the bytes in and out.
#include "RomImage.h"

#include "FileLoad.h"
#include "FileSave.h"

namespace rom {

FileIdentity RomImage::load(const std::filesystem::path& file)
{
    // Read into a new buffer first so that a failed load changes nothing.
    LoadedFile loaded = loadFile(file);
    bytes_ = std::move(loaded.bytes);
    return loaded.identity;
}

FileIdentity RomImage::save(const std::filesystem::path& file, const ExpectedFile& expected) const
{
    return saveFile(file, bytes_, expected);
}

} // namespace rom
